// Temporary definitions of functions whose owners have not landed yet (removed as they land).
void DrawSelectSeat(int, int) {}  // pending: game
void RedrawLane() {}  // pending: engine
void PlayEffect(int) {}  // pending: core
void PlayVoice(int, int) {}  // pending: core
void PlayGame() {}  // pending: game
