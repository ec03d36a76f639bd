// Temporary definitions of functions whose owners have not landed yet (removed as they land).
void RedrawLane() {}  // pending: engine
void StartGame() {}  // pending: game
void AimMouseMove(int, int, int, int) {}  // pending: game
void PlayGame() {}  // pending: game
