#pragma once

#include <fmt/core.h>

namespace engine::detail {

// The format spec shared by the maths types' fmt formatters: "{}" prints every component with two
// decimals, "{:.N}" (or "{:.Nf}") with N decimals.
class ComponentFormat {
public:
    constexpr auto parse(fmt::format_parse_context& ctx) -> decltype(ctx.begin())
    {
        auto it = ctx.begin();
        if (it != ctx.end() && *it == '.') {
            ++it;
            int precision = 0;
            bool hasDigits = false;
            while (it != ctx.end() && *it >= '0' && *it <= '9') {
                precision = precision * 10 + (*it - '0');
                hasDigits = true;
                ++it;
            }
            if (!hasDigits) {
                ctx.on_error("expected a precision after '.'");
            }
            m_Precision = precision;
        }
        if (it != ctx.end() && *it == 'f') {
            ++it;
        }
        if (it != ctx.end() && *it != '}') {
            ctx.on_error("a maths value takes only a precision, as in {:.3}");
        }
        return it;
    }

protected:
    int m_Precision = 2;
};

} // namespace engine::detail
