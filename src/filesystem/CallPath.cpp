#include "filesystem/CallPath.h"

SystemPath CallPath(const ComString& path, bool wide) {
    ComString copy(path);
    return SystemPath(copy, wide);
}
