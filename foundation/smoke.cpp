// Returns the constant 42 without touching any other program state.
int qm_smoke() { return 42; }
