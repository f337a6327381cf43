// The size of an OpenGL texture, for the tests of what the texture pages hold.
#pragma once
#include <GL/gl.h>

#include <utility>

#include "platform/batch.h"

// Width and height of the texture, once the open batch has gone out.
inline std::pair<int, int> TextureSize(unsigned texture) {
    platform::draw::Flush();
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    return {width, height};
}
