// Temporary definitions of functions whose owners have not landed yet (removed as they land).
