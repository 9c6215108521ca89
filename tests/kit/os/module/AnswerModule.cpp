// A module for the module loader's tests: one C entry point that answers a number.
extern "C" __attribute__((visibility("default"))) int VostekTestAnswer() { return 42; }
