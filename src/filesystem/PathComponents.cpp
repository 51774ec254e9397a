#include "filesystem/PathComponents.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "filesystem/PathSplitting.h"
#include "memory/PooledAllocator.h"

namespace {

// The string form's most components; past them the last holds the rest.
constexpr std::uint32_t kStringFormSlots = 32;
// Components of this many bytes or more are refused.
constexpr std::size_t kComponentLimit = 255;

PooledString WithSeparator(std::string_view text) {
    PooledString component(text);
    if (component.empty() || !IsPathSeparator(component.back())) {
        component += '\\';
    }
    return component;
}

// A component as stored may end with its own separator; the name in front
// of it must hold 1 to 254 bytes.
bool IsAcceptedComponent(std::string_view component) {
    const std::size_t name =
        component.size() - (!component.empty() && IsPathSeparator(component.back()) ? 1 : 0);
    return name != 0 && name < kComponentLimit;
}

// The components of path, last first, in at most slots entries.
bool SplitComponents(std::string_view path, std::uint32_t slots, PooledVector<PooledString>* out) {
    out->clear();
    if (path.empty()) {
        return false;
    }
    if (slots == 0) {
        return true;
    }
    std::size_t end = path.size() - 1;
    std::size_t i = IsPathSeparator(path.back()) && path.size() > 1 ? path.size() - 2 : end;
    for (;; --i) {
        if (out->size() >= slots - 1) {
            out->push_back(WithSeparator(path.substr(0, end + 1)));
            return true;
        }
        if (IsPathSeparator(path[i])) {
            const std::string_view component = path.substr(i + 1, end - i);
            if (!IsAcceptedComponent(component)) {
                out->clear();
                return false;
            }
            out->push_back(WithSeparator(component));
            end = i;
        } else if (i == 0) {
            const std::size_t head = IsPathSeparator(path[end]) ? end : end + 1;
            const std::string_view component = path.substr(0, head);
            if (!IsAcceptedComponent(component)) {
                out->clear();
                return false;
            }
            out->push_back(WithSeparator(component));
            return true;
        }
        if (i == 0) {
            return true;
        }
    }
}

}  // namespace

bool SplitPathComponents(const char* path, char (*slots)[kComponentSlotSize],
                         std::uint32_t* count) {
    PooledVector<PooledString> components;
    const bool split = SplitComponents(path == nullptr ? "" : path, *count, &components);
    const bool fits = std::all_of(components.begin(), components.end(), [](const PooledString& c) {
        return c.size() < kComponentSlotSize;
    });
    if (!split || !fits) {
        *count = 0;
        return false;
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        std::memcpy(slots[i], components[i].c_str(), components[i].size() + 1);
    }
    *count = static_cast<std::uint32_t>(components.size());
    return true;
}

bool SplitPathComponents(const ComString& path, ComString* components, std::uint32_t* count) {
    PooledVector<PooledString> found;
    if (!SplitComponents(path.Text(), std::min(*count, kStringFormSlots), &found)) {
        *count = 0;
        return false;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        components[i].Assign(found[i].data(), static_cast<std::uint32_t>(found[i].size()));
    }
    *count = static_cast<std::uint32_t>(found.size());
    return true;
}

bool SplitLastComponent(const ComString& path, ComString* last, ComString* rest) {
    PooledVector<PooledString> found;
    if (!SplitComponents(path.Text(), 2, &found)) {
        return false;
    }
    last->Assign(found[0].data(), static_cast<std::uint32_t>(found[0].size()));
    if (found.size() > 1) {
        rest->Assign(found[1].data(), static_cast<std::uint32_t>(found[1].size()));
    } else {
        rest->Assign("", 0);
    }
    return true;
}
