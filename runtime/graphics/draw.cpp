// draw.cpp — DRAW: the turtle drawing language on the destination image.
//
// The pen moves in absolute pixels held in double precision; only at the end
// of the statement does it go back into the graphics cursor. Moves go along
// eight base vectors shaped by the screen mode's aspect and turned by the
// image's rotation; lines are drawn by the clipped line stepper, so a move far
// off the image costs no more than one inside it. X runs a substring named by
// a reference into the default data segment; the strings it interrupts wait
// on a stack of 8192 entries.
#include <array>
#include <cmath>
#include <cstdint>

#include "runtime/api/errors.h"
#include "runtime/api/graphics.h"
#include "runtime/api/strings.h"
#include "runtime/frame/error_codes.h"
#include "runtime/graphics/draw_reader.h"
#include "runtime/graphics/graphics.h"
#include "runtime/image/image_record.h"

namespace basic_runtime {

namespace {

constexpr int32_t substring_stack_size = 8192;
// Characters that substrings may run in one statement. Without X nothing
// repeats; with it, substrings calling one another twice each would run for
// ever in practice. The budget allows 16 times the whole segment.
constexpr int64_t substring_character_budget = int64_t{1} << 20;
constexpr double radians_per_degree = 0.0174532925199433;

// Strings interrupted by X, resumed at their saved position.
std::array<draw_text, substring_stack_size> saved_strings;

struct vector2 {
    double x, y;
    vector2 operator-() const { return {-x, -y}; }
};

vector2 rotated(vector2 v, double degrees) {
    if (degrees == 0) return v;
    const double r = degrees * radians_per_degree;
    const double c = std::cos(r), s = std::sin(r);
    return {v.x * c + v.y * s, v.y * c - v.x * s};
}

bool is_blank(uint8_t c) { return c == ' ' || c == '\t'; }

uint8_t upper_case(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

void skip_blanks(draw_text& text) {
    while (!text.at_end() && is_blank(text.peek())) ++text.position;
}

// A number that must be there: complete and with digits.
bool required_number(draw_text& text, double& value) {
    const draw_value n = draw_number(text);
    value = n.value;
    return n.digits && !n.incomplete;
}

// A "," next, which is consumed.
bool comma(draw_text& text) {
    if (text.at_end() || text.peek() != ',') return false;
    ++text.position;
    return true;
}

// A colour given as a number: whole (else 5) and within 32 bits, signed or
// unsigned (else 6).
error_code colour_of(double v, uint32_t& colour) {
    if (!std::isfinite(v) || v != std::trunc(v)) return error_code::illegal_function_call;
    if (v < INT32_MIN || v > UINT32_MAX) return error_code::overflow;
    colour = static_cast<uint32_t>(static_cast<int64_t>(v));
    return error_code::none;
}

class turtle {
  public:
    explicit turtle(image_record* image) : image_(image), g_(image->gfx) {
        aspect_ = (image->mode == 32 || image->mode == 256) ? 1.0 : mode_aspect(image->mode);
        inverse_aspect_ = 1 / aspect_;
        scale_ = g_.draw_scale;
        colour_ = static_cast<uint32_t>(image->draw_colour);
        build_vectors();
        switch (g_.coord_mode) {
            case 2:
                px_ = double{g_.gfx_x} * g_.scale_x + g_.offset_x + g_.view_origin_x;
                py_ = double{g_.gfx_y} * g_.scale_y + g_.offset_y + g_.view_origin_y;
                break;
            case 1:
                px_ = double{g_.gfx_x} + g_.view_origin_x;
                py_ = double{g_.gfx_y} + g_.view_origin_y;
                break;
            default:
                px_ = g_.gfx_x;
                py_ = g_.gfx_y;
                break;
        }
    }

    // Runs the commands; an error is raised and false returned at the first fault.
    bool run(draw_text text) {
        int32_t saved = 0;
        int64_t budget = substring_character_budget;
        for (;;) {
            if (text.at_end()) {
                if (saved == 0) return true;
                text = saved_strings[static_cast<size_t>(--saved)];
                continue;
            }
            const uint8_t command = upper_case(text.bytes[text.position++]);
            error_code e = error_code::none;
            switch (command) {
                case ' ':
                case '\t':
                case ';': break;
                case 'U':
                case 'D':
                case 'L':
                case 'R':
                case 'E':
                case 'F':
                case 'G':
                case 'H': e = step(command, text); break;
                case 'M': e = move(text); break;
                case 'B': blank_ = true; break;
                case 'N': no_move_ = true; break;
                case 'C': e = set_colour(text); break;
                case 'S': e = set_scale(text); break;
                case 'A': e = set_quarter_turn(text); break;
                case 'T': e = set_angle(text); break;
                case 'P': e = paint(text); break;
                case 'X': {
                    draw_text substring;
                    if (text.length - text.position < 3 ||
                        !referenced_string(text.bytes + text.position, substring)) {
                        e = error_code::illegal_function_call;
                        break;
                    }
                    budget -= substring.length + 1;
                    if (saved == substring_stack_size || budget < 0) {
                        e = error_code::overflow;
                        break;
                    }
                    text.position += 3;
                    saved_strings[static_cast<size_t>(saved++)] = text;
                    text = substring;
                    break;
                }
                default: e = error_code::illegal_function_call; break;
            }
            if (e != error_code::none) {
                raise_error(e);
                return false;
            }
        }
    }

    // The pen in the image's coordinate system (world, view-relative or pixels).
    void pen_in_image_units(float& x, float& y) const {
        switch (g_.coord_mode) {
            case 2:
                x = static_cast<float>((px_ - g_.view_origin_x - g_.offset_x) / g_.scale_x);
                y = static_cast<float>((py_ - g_.view_origin_y - g_.offset_y) / g_.scale_y);
                break;
            case 1:
                x = static_cast<float>(px_ - g_.view_origin_x);
                y = static_cast<float>(py_ - g_.view_origin_y);
                break;
            default:
                x = static_cast<float>(px_);
                y = static_cast<float>(py_);
                break;
        }
    }

  private:
    // U, R, E and F for the current angle; D, L, G and H are their opposites.
    void build_vectors() {
        up_ = rotated({0, -1}, g_.draw_angle);
        right_ = rotated({aspect_, 0}, g_.draw_angle);
        up_right_ = rotated({aspect_, -1}, g_.draw_angle);
        down_right_ = rotated({aspect_, 1}, g_.draw_angle);
    }

    vector2 direction(uint8_t command) const {
        switch (command) {
            case 'U': return up_;
            case 'D': return -up_;
            case 'L': return -right_;
            case 'R': return right_;
            case 'E': return up_right_;
            case 'F': return down_right_;
            case 'G': return -up_right_;
            default: return -down_right_;  // H
        }
    }

    // Draws to the target unless B is set, goes there unless N is set. The
    // ends are rounded (ties to even) but not narrowed to 32 bits, so a
    // target far off the image keeps the line's direction.
    void move_to(double x, double y) {
        if (!blank_)
            draw_pixel_line(std::nearbyint(px_), std::nearbyint(py_), std::nearbyint(x),
                            std::nearbyint(y), colour_);
        if (!no_move_) {
            px_ = x;
            py_ = y;
        }
        blank_ = no_move_ = false;
    }

    error_code step(uint8_t command, draw_text& text) {
        const draw_value n = draw_number(text);
        if (n.incomplete) return error_code::illegal_function_call;
        const double count = n.digits ? n.value : 1;
        const vector2 v = direction(command);
        move_to(v.x * count * inverse_aspect_ * scale_ + px_, v.y * count * scale_ + py_);
        return error_code::none;
    }

    error_code move(draw_text& text) {
        skip_blanks(text);
        if (text.at_end()) return error_code::illegal_function_call;
        const bool relative = text.peek() == '+' || text.peek() == '-';
        double x, y;
        if (!required_number(text, x) || !comma(text) || !required_number(text, y))
            return error_code::illegal_function_call;
        if (relative)
            move_to((x * inverse_aspect_ * right_.x - y * inverse_aspect_ * up_.x) * scale_ + px_,
                    (x * right_.y - y * up_.y) * scale_ + py_);
        else
            move_to(x, y);
        return error_code::none;
    }

    error_code set_colour(draw_text& text) {
        double n;
        if (!required_number(text, n)) return error_code::illegal_function_call;
        uint32_t colour;
        if (const error_code e = colour_of(n, colour); e != error_code::none) return e;
        colour_ = colour;
        image_->draw_colour = static_cast<int32_t>(colour);
        return error_code::none;
    }

    // A scale that is not finite would leave every later move of the page
    // nowhere; it is refused like a malformed number.
    error_code set_scale(draw_text& text) {
        double n;
        if (!required_number(text, n) || !(n >= 0) || !std::isfinite(n))
            return error_code::illegal_function_call;
        scale_ = n / 4;
        g_.draw_scale = scale_;
        return error_code::none;
    }

    error_code set_quarter_turn(draw_text& text) {
        double n;
        if (!required_number(text, n) || !(n == 0 || n == 1 || n == 2 || n == 3))
            return error_code::illegal_function_call;
        g_.draw_angle = n * 90;
        build_vectors();
        return error_code::none;
    }

    // TA: any angle in degrees; one that is not finite is refused as for S.
    error_code set_angle(draw_text& text) {
        skip_blanks(text);
        if (text.at_end() || upper_case(text.peek()) != 'A')
            return error_code::illegal_function_call;
        ++text.position;
        double n;
        if (!required_number(text, n) || !std::isfinite(n))
            return error_code::illegal_function_call;
        g_.draw_angle = n;
        build_vectors();
        return error_code::none;
    }

    error_code paint(draw_text& text) {
        double p, b;
        if (!required_number(text, p) || !comma(text) || !required_number(text, b))
            return error_code::illegal_function_call;
        uint32_t paint_colour, border_colour;
        if (const error_code e = colour_of(p, paint_colour); e != error_code::none) return e;
        if (const error_code e = colour_of(b, border_colour); e != error_code::none) return e;
        float x, y;
        pen_in_image_units(x, y);
        graphics_paint(x, y, paint_colour, border_colour, 0,
                       paint_colour_given | paint_border_given);
        colour_ = paint_colour;
        return error_code::none;
    }

    image_record* image_;
    graphics_state& g_;
    double px_ = 0, py_ = 0;
    uint32_t colour_;
    double scale_;
    double aspect_, inverse_aspect_;
    vector2 up_{}, right_{}, up_right_{}, down_right_{};
    bool blank_ = false, no_move_ = false;
};

}  // namespace

namespace {

void run_draw(const rt_string* commands) {
    image_record* image = image_table.destination_image;
    if (image->is_text) return raise_error(error_code::illegal_function_call);
    // P moves the cursor; an error leaves the cursor as it was before the statement.
    const float old_x = image->gfx.gfx_x, old_y = image->gfx.gfx_y;
    turtle pen(image);
    if (!pen.run({commands->characters, commands->length, 0})) {
        image->gfx.gfx_x = old_x;
        image->gfx.gfx_y = old_y;
        return;
    }
    pen.pen_in_image_units(image->gfx.gfx_x, image->gfx.gfx_y);
}

}  // namespace

void graphics_draw(rt_string* commands) {
    if (!error_pending()) run_draw(commands);
    if (commands->temporary) string_free(commands);
}

}  // namespace basic_runtime
