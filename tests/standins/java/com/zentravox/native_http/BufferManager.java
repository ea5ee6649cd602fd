package com.zentravox.native_http;

import java.io.IOException;
import java.io.InputStream;
import java.nio.ByteBuffer;

/** The application's side of the library's native strings. */
final class BufferManager {
    static final class BufferTooLargeException extends IOException {
        BufferTooLargeException(String message) {
            super(message);
        }
    }

    static native long createString(long length) throws BufferTooLargeException;
    static native ByteBuffer getNewBuffer(long handle);
    static native void growString(long handle, long limit) throws BufferTooLargeException;
    static native void resizeString(long handle, long length);
    static native byte[] toByteArray(long handle);
    static native void destroyCxxString(long handle);
    static native long getMaxStringSize();

    /** Fills the string with the stream, of which it takes at most `limit` bytes. */
    static void fill(long handle, InputStream in, long limit) throws IOException {
        ByteBuffer buffer = getNewBuffer(handle);
        byte[] piece = new byte[4096];
        for (int count; (count = in.read(piece)) > 0;) {
            while (buffer.remaining() < count) {
                if (buffer.capacity() >= limit) throw new BufferTooLargeException("the reply is over its limit");
                int filled = buffer.position();
                growString(handle, limit);
                buffer = getNewBuffer(handle).position(filled);
            }
            buffer.put(piece, 0, count);
        }
        resizeString(handle, buffer.position());
    }
}
