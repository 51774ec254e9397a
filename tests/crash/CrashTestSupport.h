#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A folder of its own for one test, under the system's temporary folder,
// removed with everything in it at the end. The name has characters outside
// ASCII and outside the ANSI code page, so every path the reporter builds
// from it must reach the system whole.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::wstring& leaf = L"crash-\u00e9t\u00e9-\u0416");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& Wide() const { return wide_; }  // ends in a backslash
    std::string Utf8() const;                             // ends in a backslash

    // Creates a file of the given text; name is relative to the folder.
    void MakeFile(const std::wstring& name, const std::string& text = "x") const;
    bool Exists(const std::wstring& name) const;
    // The plain file names in the folder, sorted.
    std::vector<std::wstring> Names() const;

private:
    std::wstring wide_;
};

std::string Utf8FromWide(const std::wstring& text);
std::wstring WideFromUtf8(const std::string& text);

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::wstring& path);
// The lines of a text, split at CR LF.
std::vector<std::string> SplitCrLfLines(const std::string& text);
std::string Hex8(unsigned long value);

// Whether a call-stack line of the report starts with the frame of the
// function: "Name() + ", the name qualified or not (names from a PDB come
// qualified, as "`anonymous namespace'::Name").
bool StartsWithFrameOf(const std::string& line, const std::string& function);

// Whether stack walks stop being true after the first frame: Wine's
// DbgHelp, walking a frame of a module whose PDB it loaded, takes the
// function's first frame-data row (the prologue's) for every address in it
// and answers that frame again instead of its caller. clang's modules keep
// their symbols in PDB files; Windows' DbgHelp walks them.
bool WalksStopAtFirstPdbFrame();
