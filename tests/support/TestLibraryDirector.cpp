#include "director/DllDirector.h"
#include "director/LibraryDirector.h"

// Test programs of the kit are plug-ins of their own: this is their
// library director, which the kit's messages reach the host through.
namespace {

class TestLibraryDirector : public DllDirector {
public:
    std::uint32_t GetDirectorId() override { return 0x7E570001; }
};

}  // namespace

DllDirector& TheLibraryDirector() {
    static TestLibraryDirector director;
    return director;
}
