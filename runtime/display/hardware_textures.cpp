// hardware_textures.cpp — the GL objects behind hardware images, made and
// deleted on the window thread: textures (with the power-of-two and mipmap
// fallbacks), framebuffer depth textures, and the deletion of freed images.
#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdlib>
#include <vector>

#include "runtime/api/errors.h"
#include "runtime/display/gl_drawing.h"
#include "runtime/display/hardware_images.h"

namespace basic_runtime {

namespace {

// Reused for padded uploads; only the window thread uploads.
std::vector<uint32_t> padding_scratch;

// Drains up to 16 pending GL errors so the check after the upload sees only its own; the cap
// bounds the loop if glGetError keeps reporting.
void clear_gl_errors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
}

}  // namespace

// Tries three uploads in turn and records in kind which one held: the exact size, then a padded
// power-of-two copy built in padding_scratch, then gluBuild2DMipmaps. For a padded upload,
// texture_width and texture_height give the real size: a 100 by 60 image gets a 128 by 64 texture.
void make_texture(hardware_img& image, const uint32_t* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    clear_gl_errors();
    // The pixels are tightly packed 32-bit rows; an alignment of 4 and a row length of 0 (meaning
    // the width) match that layout.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    image.kind = texture_exact;
    image.texture_width = image.width;
    image.texture_height = image.height;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels);
    if (glGetError() != GL_NO_ERROR) {
        // No textures of arbitrary size on this card: pad to powers of two.
        const int32_t padded_width = next_power_of_two(image.width);
        const int32_t padded_height = next_power_of_two(image.height);
        padding_scratch.resize(static_cast<size_t>(padded_width) * padded_height);
        pad_pixels(pixels, image.width, image.height, padding_scratch.data(), padded_width,
                   padded_height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, padded_width, padded_height, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, padding_scratch.data());
        if (glGetError() == GL_NO_ERROR) {
            image.kind = texture_padded;
            image.texture_width = padded_width;
            image.texture_height = padded_height;
        } else {
            // The mipmap fallback leaves texture_width and texture_height at the image size, and
            // the texture is marked mipmapped even when the build returns an error code, which is
            // shown first.
            const GLint error = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.width, image.height,
                                                  GL_BGRA, GL_UNSIGNED_BYTE, pixels);
            if (error != 0) {
                alert_box("gluBuild2DMipmaps failed");
                alert_box_number(error);
            }
            image.kind = texture_mipmapped;
        }
    }
    image.texture = texture;
    // A new texture has GL's default parameters, not the cached ones.
    image.mag_filter = image.min_filter = image.wrap = -1;
    forget_bound_image();
}

bool replace_texture_pixels(int32_t index, const uint32_t* pixels) {
    hardware_img* image = hardware_img_at(index);
    // Refused when there is no texture yet, or when the texture was built as mipmaps and may not
    // have the image's size.
    if (!image || image->texture == 0 || image->kind == texture_mipmapped) return false;
    // Pending batched draws are flushed before the binding and the pixels change.
    flush_batch();
    glBindTexture(GL_TEXTURE_2D, image->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // A padded texture keeps its padding; only the image's own corner changes.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image->width, image->height, GL_BGRA, GL_UNSIGNED_BYTE,
                    pixels);
    forget_bound_image();
    return true;
}

void upload_hardware_img(int32_t index) {
    hardware_img* image = hardware_img_at(index);
    // Returns without work for a missing record or one that already has a texture, so repeated
    // calls on first use upload once.
    if (!image || image->texture != 0) return;
    if (image->pending_pixels) {
        make_texture(*image, image->pending_pixels);
        // The record owns its pending pixels: they are freed and cleared once uploaded.
        std::free(image->pending_pixels);
        image->pending_pixels = nullptr;
    } else {
        // Nothing to upload (pixels lost): a texture of undefined content.
        std::vector<uint32_t> blank(static_cast<size_t>(image->width) * image->height, 0);
        make_texture(*image, blank.data());
    }
}

void free_hardware_img(int32_t index) {
    hardware_img* image = hardware_img_at(index);
    if (!image) {
        alert_box("free_hardware_img: image does not exist");
        return;
    }
    // Batched work is flushed and the image's cached state dropped before deletion. Each GL object
    // is deleted only if it was made, that is, when its name is nonzero.
    flush_batch();
    forget_image_state(index);
    if (image->framebuffer) {
        GLuint framebuffer = image->framebuffer;
        glDeleteFramebuffersEXT(1, &framebuffer);
    }
    if (image->depth_texture) {
        GLuint depth = image->depth_texture;
        glDeleteTextures(1, &depth);
    }
    if (image->texture) {
        GLuint texture = image->texture;
        glDeleteTextures(1, &texture);
    }
    // This frees the pixels of a record whose texture was never made; free on null does nothing.
    std::free(image->pending_pixels);
    *image = hardware_img{};
    // The record is zeroed before it leaves the list.
    list_remove(hardware_images.hardware_img_list, index);
}

// Makes a 24-bit depth texture of the image's size and attaches it to the framebuffer that is
// currently bound. It sets depth comparison with less-or-equal, then clears depth with writing
// enabled so the new buffer starts at the clear value.
void attach_depth_texture(int32_t index) {
    hardware_img* image = hardware_img_at(index);
    // Runs at most once per image: an existing depth texture is kept.
    if (!image || image->depth_texture != 0) return;
    GLuint depth = 0;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, image->width, image->height, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depth, 0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    image->depth_texture = depth;
    forget_bound_image();
}

}  // namespace basic_runtime
