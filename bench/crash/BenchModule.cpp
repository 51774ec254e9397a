// A small module the crash benchmark loads a hundred copies of.
extern "C" __declspec(dllexport) int BenchModuleValue() { return 12; }
