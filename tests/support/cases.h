#pragma once

// Parameterised cases carry a `name`, which names them in test listings and failure messages.

#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace cases {

template <class Case, class = decltype(std::declval<const Case&>().name)>
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

struct Name {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

} // namespace cases
