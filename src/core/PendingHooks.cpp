// Temporary definitions of functions whose owners have not landed yet (removed as they land).
void DrawSelectSeat(int, int) {}  // pending: game
void RedrawLane() {}  // pending: engine
void ShowCharacterSelect() {}  // pending: game
void SelectMouseMove(int, int, int, int) {}  // pending: game
void SelectMouseDown(int, int, int, int) {}  // pending: game
void StartGame() {}  // pending: game
void AimMouseMove(int, int, int, int) {}  // pending: game
void PlayGame() {}  // pending: game
