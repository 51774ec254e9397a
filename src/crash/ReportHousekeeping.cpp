/*
 * Finds crash reports and dumps in the report folder by base name and extension, tells whether
 * there are any, and deletes them. ListReportFiles gathers the paths through ListMatching, and the
 * methods after it work on that list, read afresh on each call. FindNewestReportPair picks the
 * file written last and finds its partner by the time stamp in the name; DeleteNewestReportPair
 * removes what that search yields.
 */
#include "crash/CrashReporter.h"

#include <cstring>

#include "filesystem/DirectoryListing.h"
#include "filesystem/FileOperations.h"
#include "filesystem/PathSplitting.h"
#include "filesystem/PathText.h"

// Finding and removing the reports of earlier crashes. Only files named
// after the base names count: the report folder is often the program's own,
// where other text files live.

void CrashReporter::ListMatching(const ComString& baseName, const char* extension,
                                 PooledVector<ComString>& paths) {
    // Without a base name the pattern would be "*.txt" and take in unrelated text files; with
    // "Crash" it is "Crash*.txt".
    if (baseName.Text().empty()) {
        return;
    }
    ComString pattern(baseName);
    pattern.Append("*", 1);
    pattern.Append(extension, static_cast<std::uint32_t>(std::strlen(extension)));
    // The listing keeps only names that match in full, never through the
    // system's short names ("*.txt" would also find "x.txtx").
    DirectoryListing listing(folder_, false, false, false);
    listing.SetPattern(pattern, false);
    NameList names;
    listing.ListNames(&names, ListFiles);
    for (const ComString& name : names) {
        ComString path(folder_);
        // Joined without a separator, so folder_ must already end in one.
        path.Append(name.Text().data(), name.Text().size());
        paths.push_back(path);
    }
}

void CrashReporter::ListReportFiles(PooledVector<ComString>& paths) {
    ListMatching(reportBaseName_, ".txt", paths);
    ListMatching(dumpBaseName_, ".mdmp", paths);
}

bool CrashReporter::HasReports() {
    PooledVector<ComString> paths;
    ListReportFiles(paths);
    return !paths.empty();
}

std::uint32_t CrashReporter::DeleteAllReports() {
    PooledVector<ComString> paths;
    ListReportFiles(paths);
    std::uint32_t deleted = 0;
    for (const ComString& path : paths) {
        if (DeleteFileAt(path)) {
            ++deleted;
        }
    }
    return deleted;
}

namespace {

// The file's last-write time as one 64-bit count; false when it has none.
bool LastWriteTime(ComString path, std::uint64_t* time) {
    PooledWideString wide;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!WidePathOf(path, &wide) ||
        !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    *time = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
            data.ftLastWriteTime.dwLowDateTime;
    return true;
}

}  // namespace

bool CrashReporter::FindNewestReportPair(KPString* reportPath, KPString* dumpPath) {
    constexpr std::uint32_t kStampLength = 19;  // "2006.05.17 14.03.09"
    PooledVector<ComString> paths;
    ListReportFiles(paths);
    const ComString* newest = nullptr;
    std::uint64_t newestTime = 0;
    for (const ComString& path : paths) {
        std::uint64_t time = 0;
        // A file whose time cannot be read is passed over. On equal times the first one listed
        // stays, so a report wins over a dump because ListReportFiles adds reports first.
        if (LastWriteTime(path, &time) && (newest == nullptr || time > newestTime)) {
            // This points into paths, so paths must not change until the stamp has been taken.
            newest = &path;
            newestTime = time;
        }
    }
    if (newest == nullptr) {
        return false;
    }
    ComString stamp;
    GetPathFileName(*newest, &stamp, false);
    // "Crash 2006.05.17 14.03.09" is cut to its last 19 characters, the stamp; a shorter name is
    // used whole.
    if (stamp.Length() > kStampLength) {
        stamp = stamp.Right(kStampLength);
    }
    bool foundReport = false;
    bool foundDump = false;
    for (ComString path : paths) {
        if (path.Find(&stamp, 0, true) == KPString::kNotFound) {
            continue;
        }
        // A path that holds both base names counts as a report. A later match overwrites an
        // earlier one, so the last listed wins.
        if (path.Find(&reportBaseName_, 0, true) != KPString::kNotFound) {
            reportPath->AssignString(&path);
            foundReport = true;
        } else if (path.Find(&dumpBaseName_, 0, true) != KPString::kNotFound) {
            dumpPath->AssignString(&path);
            foundDump = true;
        }
    }
    return foundReport && foundDump;
}

std::uint32_t CrashReporter::DeleteNewestReportPair() {
    ComString report;
    ComString dump;
    // The result is not needed: a report or dump without its partner still reaches its string and
    // is deleted, and a string left empty is skipped below.
    FindNewestReportPair(&report, &dump);
    std::uint32_t deleted = 0;
    for (const ComString* path : {&report, &dump}) {
        if (path->Text().size() != 0 && DeleteFileAt(*path)) {
            ++deleted;
        }
    }
    return deleted;
}
