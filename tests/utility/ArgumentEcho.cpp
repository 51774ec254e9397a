// Started by the program-start tests: writes every argument it received,
// each followed by a zero byte, to the file named by its first argument,
// and exits with its argument count. Without arguments it does nothing.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 0;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        return -1;
    }
    for (int index = 0; index < argc; ++index) {
        std::fwrite(argv[index], 1, std::strlen(argv[index]) + 1, file);
    }
    std::fclose(file);
    return argc;
}
