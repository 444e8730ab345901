// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drawing {

// The entity-type part of a selection filter: comma-separated patterns such as
// "TEXT,*LINE", where * stands for any run of characters and ? for one. Matching ignores
// the case of ASCII letters and the blanks around each pattern. A filter without patterns
// matches nothing.
class TypeFilter {
public:
    explicit TypeFilter(std::string_view patterns);

    bool matches(std::string_view typeName) const;
    const std::vector<std::string>& patterns() const noexcept { return m_patterns; }

private:
    std::vector<std::string> m_patterns;
};

// True when text matches one wildcard pattern (* and ?), ignoring ASCII case.
bool wildcardMatch(std::string_view pattern, std::string_view text) noexcept;

} // namespace drawing
