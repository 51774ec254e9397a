#include "filesystem/PathComponents.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "filesystem/PathSplitting.h"
#include "memory/PooledAllocator.h"

namespace {

// The string form's most components; past them the last holds the rest.
constexpr std::uint32_t kStringFormSlots = 32;
// Components of this many bytes or more are refused.
constexpr std::size_t kComponentLimit = 255;
constexpr std::size_t kCheckAll = std::numeric_limits<std::size_t>::max();

using ComponentViews = PooledVector<std::string_view>;
using Components = PooledVector<PooledString>;

// A separator already there is kept as it is, so a component cut from "a/b" can end in "/".
PooledString WithSeparator(std::string_view text) {
    PooledString component(text);
    if (component.empty() || !IsPathSeparator(component.back())) {
        component += '\\';
    }
    return component;
}

// A component as found may end with its own separator; the name in front
// of it must hold 1 to 254 bytes.
bool IsAcceptedComponent(std::string_view component) {
    const std::size_t name =
        component.size() - (!component.empty() && IsPathSeparator(component.back()) ? 1 : 0);
    return name != 0 && name < kComponentLimit;
}

// All components of a non-empty path, last first, as views of it, found by
// scanning back from its end. Each but the path's first keeps the separator
// behind it (a trailing separator stays with the last one); the first is
// the text in front of its separator, and a leading separator belongs to
// none. The first `checked` found are checked: false when one is refused.
bool FindComponents(std::string_view path, std::size_t checked, ComponentViews* found) {
    found->clear();
    const auto keep = [&](std::string_view component) {
        if (found->size() < checked && !IsAcceptedComponent(component)) {
            return false;
        }
        found->push_back(component);
        return true;
    };
    std::size_t end = path.size() - 1;
    std::size_t i = IsPathSeparator(path.back()) && path.size() > 1 ? path.size() - 2 : end;
    for (;; --i) {
        if (IsPathSeparator(path[i])) {
            if (!keep(path.substr(i + 1, end - i))) {
                return false;
            }
            end = i;
        } else if (i == 0) {
            return keep(path.substr(0, IsPathSeparator(path[end]) ? end : end + 1));
        }
        if (i == 0) {
            return true;
        }
    }
}

// The text of the path in front of one of its components.
std::string_view TextInFront(std::string_view path, std::string_view component) {
    return path.substr(0, static_cast<std::size_t>(component.data() - path.data()));
}

// The first slots - 1 components, then in the last slot the whole text of
// the path in front of them as it stands (a leading separator included).
Components FoldedComponents(std::string_view path, const ComponentViews& found,
                            std::uint32_t slots) {
    Components components;
    for (std::uint32_t i = 0; i + 1 < slots; ++i) {
        components.push_back(WithSeparator(found[i]));
    }
    components.push_back(WithSeparator(slots == 1 ? path : TextInFront(path, found[slots - 2])));
    return components;
}

Components AllComponents(const ComponentViews& found) {
    Components components;
    for (std::string_view component : found) {
        components.push_back(WithSeparator(component));
    }
    return components;
}

// The byte form's scan stops after slots - 1 components; once they are
// used, whatever is left in front goes, unchecked, into the last slot.
bool SplitIntoSlots(std::string_view path, std::uint32_t slots, Components* out) {
    out->clear();
    ComponentViews found;
    if (path.empty() || (slots != 0 && !FindComponents(path, slots - 1, &found))) {
        return false;
    }
    if (slots != 0) {
        *out = found.size() >= slots ? FoldedComponents(path, found, slots) : AllComponents(found);
    }
    return true;
}

// The string form checks every component and folds into the last slot
// only those that do not fit.
bool SplitAllThenFold(std::string_view path, std::uint32_t slots, Components* out) {
    out->clear();
    ComponentViews found;
    if (path.empty() || !FindComponents(path, kCheckAll, &found)) {
        return false;
    }
    if (slots != 0) {
        *out = found.size() > slots ? FoldedComponents(path, found, slots) : AllComponents(found);
    }
    return true;
}

void Store(const PooledString& component, ComString* out) {
    out->Assign(component.data(), static_cast<std::uint32_t>(component.size()));
}

}  // namespace

bool SplitPathComponents(const char* path, char (*slots)[kComponentSlotSize],
                         std::uint32_t* count) {
    Components components;
    const bool split = SplitIntoSlots(path == nullptr ? "" : path, *count, &components);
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
    Components found;
    if (HoldsNul(path.Text()) ||
        !SplitAllThenFold(path.Text(), std::min(*count, kStringFormSlots), &found)) {
        *count = 0;
        return false;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        Store(found[i], &components[i]);
    }
    *count = static_cast<std::uint32_t>(found.size());
    return true;
}

bool SplitLastComponent(const ComString& path, ComString* last, ComString* rest) {
    ComponentViews found;
    if (path.Text().empty() || HoldsNul(path.Text()) ||
        !FindComponents(path.Text(), kCheckAll, &found)) {
        return false;
    }
    Store(WithSeparator(found[0]), last);
    Store(found.size() > 1 ? WithSeparator(TextInFront(path.Text(), found[0])) : PooledString(),
          rest);
    return true;
}
