#include "crash/CrashReporter.h"

#include <cstring>

// Finding and removing the reports of earlier crashes. Only files named
// after the base names count: the report folder is often the program's own,
// where other text files live.

bool CrashReporter::IsOwnReportName(const ComString& name, const ComString& baseName,
                                    const char* extension) const {
    // The system's pattern also matches through short names ("*.txt" finds
    // "x.txtx"), so each name is checked again here.
    const PooledString& text = name.Text();
    const PooledString& base = baseName.Text();
    const std::size_t extensionLength = std::strlen(extension);
    return text.size() >= base.size() + extensionLength &&
           _strnicmp(text.c_str(), base.c_str(), base.size()) == 0 &&
           _stricmp(text.c_str() + text.size() - extensionLength, extension) == 0;
}

void CrashReporter::ListMatching(const ComString& baseName, const char* extension,
                                 PooledVector<ComString>& paths) {
    if (baseName.Text().empty()) {
        return;
    }
    ComString pattern(baseName);
    pattern.AppendChars("*", 1);
    pattern.AppendChars(extension, static_cast<std::uint32_t>(std::strlen(extension)));
    PooledVector<ComString> names;
    ListReportFolderNames(folder_, pattern.Text().c_str(), names);
    for (const ComString& name : names) {
        if (IsOwnReportName(name, baseName, extension)) {
            ComString path(folder_);
            path.AppendChars(name.Text().data(), name.Text().size());
            paths.push_back(path);
        }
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
        if (DeleteReportFile(path)) {
            ++deleted;
        }
    }
    return deleted;
}

bool CrashReporter::FindNewestReportPair(KPString* reportPath, KPString* dumpPath) {
    constexpr std::uint32_t kStampLength = 19;  // "2006.05.17 14.03.09"
    PooledVector<ComString> paths;
    ListReportFiles(paths);
    const ComString* newest = nullptr;
    std::uint64_t newestTime = 0;
    for (const ComString& path : paths) {
        std::uint64_t time = 0;
        if (ReportFileWriteTime(path, &time) && (newest == nullptr || time > newestTime)) {
            newest = &path;
            newestTime = time;
        }
    }
    if (newest == nullptr) {
        return false;
    }
    ComString stamp = ReportPathFileName(*newest, false);
    if (stamp.Length() > kStampLength) {
        stamp = stamp.Right(kStampLength);
    }
    bool foundReport = false;
    bool foundDump = false;
    for (ComString path : paths) {
        if (path.FindString(&stamp, 0, true) == KPString::kNotFound) {
            continue;
        }
        if (path.FindString(&reportBaseName_, 0, true) != KPString::kNotFound) {
            reportPath->AssignString(&path);
            foundReport = true;
        } else if (path.FindString(&dumpBaseName_, 0, true) != KPString::kNotFound) {
            dumpPath->AssignString(&path);
            foundDump = true;
        }
    }
    return foundReport && foundDump;
}

std::uint32_t CrashReporter::DeleteNewestReportPair() {
    ComString report;
    ComString dump;
    FindNewestReportPair(&report, &dump);
    std::uint32_t deleted = 0;
    for (const ComString* path : {&report, &dump}) {
        if (path->Text().size() != 0 && DeleteReportFile(*path)) {
            ++deleted;
        }
    }
    return deleted;
}
