#!/usr/bin/python3
"""Reference decoder for compressed texture levels: Mesa's software OpenGL (llvmpipe, through EGL without a
display) uploads the level and reads it back as RGBA8.

Usage: gl_texture_peer.py INTERNAL_FORMAT WIDTH HEIGHT < level > rgba
INTERNAL_FORMAT is the GL enum in hexadecimal (for example 9274 for GL_COMPRESSED_RGB8_ETC2).
Exit status 2 when no GL context can be made, 3 when GL refuses the level.
"""
import ctypes
import os
import sys

EGL_PLATFORM_SURFACELESS_MESA = 0x31DD
EGL_OPENGL_API = 0x30A2
GL_TEXTURE_2D = 0x0DE1
GL_RGBA = 0x1908
GL_UNSIGNED_BYTE = 0x1401
GL_PACK_ALIGNMENT = 0x0D05


def main():
    fmt, width, height = int(sys.argv[1], 16), int(sys.argv[2]), int(sys.argv[3])
    level = sys.stdin.buffer.read()
    os.environ.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
    try:
        egl = ctypes.CDLL("libEGL.so.1")
        gl = ctypes.CDLL("libOpenGL.so.0")
    except OSError as e:
        print(e, file=sys.stderr)
        return 2
    egl.eglGetProcAddress.restype = ctypes.c_void_p
    egl.eglGetProcAddress.argtypes = [ctypes.c_char_p]
    address = egl.eglGetProcAddress(b"eglGetPlatformDisplayEXT")
    if not address:
        return 2
    get_display = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p, ctypes.c_void_p)(address)
    display = get_display(EGL_PLATFORM_SURFACELESS_MESA, None, None)
    egl.eglInitialize.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    egl.eglCreateContext.restype = ctypes.c_void_p
    egl.eglCreateContext.argtypes = [ctypes.c_void_p] * 4
    egl.eglMakeCurrent.argtypes = [ctypes.c_void_p] * 4
    if not display or not egl.eglInitialize(display, None, None) or not egl.eglBindAPI(EGL_OPENGL_API):
        return 2
    context = egl.eglCreateContext(display, None, None, None)
    if not context or not egl.eglMakeCurrent(display, None, None, context):
        return 2

    texture = ctypes.c_uint()
    gl.glGenTextures(1, ctypes.byref(texture))
    gl.glBindTexture(GL_TEXTURE_2D, texture)
    gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, fmt, width, height, 0, len(level), level)
    if gl.glGetError() != 0:
        return 3
    out = (ctypes.c_ubyte * (width * height * 4))()
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1)
    gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out)
    if gl.glGetError() != 0:
        return 3
    sys.stdout.buffer.write(bytes(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
