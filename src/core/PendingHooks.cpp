// Temporary definitions of functions whose owners have not landed yet (removed as they land).
void DrawSelectSeat(int, int) {}  // pending: game
void RedrawLane() {}  // pending: engine
void PlayGame() {}  // pending: game
