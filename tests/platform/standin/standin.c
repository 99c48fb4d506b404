/* A small shared library for the loader's tests: one exported function. */
int standin_answer(int x) { return 2 * x + 1; }
