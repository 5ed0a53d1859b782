// case_names.h — test names for the translator's case tables: a case's
// description with every character that is not a letter or digit as "_".
#pragma once

#include <cctype>
#include <string>

namespace translator_tests {

struct case_name {
    template <class Info>
    std::string operator()(const Info& case_info) const {
        std::string name = case_info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    }
};

}  // namespace translator_tests
