package com.zentravox.native_http;

import static java.nio.charset.StandardCharsets.ISO_8859_1;

import java.io.IOException;
import java.io.InputStream;
import java.net.ConnectException;
import java.net.InetSocketAddress;
import java.net.ProxySelector;
import java.net.URI;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.net.http.HttpTimeoutException;
import java.nio.ByteBuffer;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/** One request, as an application would carry it out. The hosts under ".invalid" make it misbehave instead. */
final class TransactionImplPeer {
    private static final String[] METHODS = {"GET", "POST", "PUT"};
    private static final int ERROR_CONNECTING = 3, IO_ERROR = 5, TIMEOUT = 6, CANCELED = 7, TOO_LARGE = 8;

    private static long lastHandle;
    private final long handle;
    private Thread worker;

    static native void callCompletion(long handle, int error, byte[] message);
    static native void callCompletion(long handle, int error, byte[] message, int status, byte[] statusMessage,
                                      byte[][] headers, long body);

    TransactionImplPeer(long handle, int method, String url, Map<byte[], byte[]> headers, byte[] userAgent,
                        byte[] contentType, ByteBuffer body, boolean keepAlive, String proxyHost, int proxyPort,
                        int seconds, long maxReplySize) {
        this.handle = lastHandle = handle;
        URI address = URI.create(url);
        if (address.getHost().endsWith(".invalid") && proxyHost == null) {
            misbehave(address.getHost());
            return;
        }

        byte[] content = new byte[body == null ? 0 : body.remaining()];
        if (body != null) body.get(content);
        HttpRequest.Builder request = HttpRequest.newBuilder(address)
                                          .method(METHODS[method], HttpRequest.BodyPublishers.ofByteArray(content))
                                          .timeout(Duration.ofSeconds(seconds));
        headers.forEach((name, value) -> request.header(text(name), text(value)));
        if (userAgent != null) request.header("User-Agent", text(userAgent));
        if (contentType != null) request.header("Content-Type", text(contentType));

        HttpClient.Builder client = HttpClient.newBuilder().version(HttpClient.Version.HTTP_1_1);
        if (proxyHost != null) client.proxy(ProxySelector.of(new InetSocketAddress(proxyHost, proxyPort)));
        long limit = maxReplySize == 0 ? BufferManager.getMaxStringSize() : maxReplySize;
        worker = new Thread(() -> perform(client.build(), request.build(), limit));
        worker.start();
    }

    void cancel() {
        if (worker == null) throw new IllegalStateException("nothing to cancel");
        worker.interrupt();
    }

    static void completeTheLastLate() {
        callCompletion(lastHandle, TIMEOUT, null);
    }

    private void perform(HttpClient client, HttpRequest request, long limit) {
        long body = 0;
        try {
            HttpResponse<InputStream> reply = client.send(request, HttpResponse.BodyHandlers.ofInputStream());
            body = BufferManager.createString(1);
            BufferManager.fill(body, reply.body(), limit);
            List<byte[]> headers = new ArrayList<>();
            reply.headers().map().forEach(
                (name, values) -> values.forEach(value -> headers.addAll(List.of(bytes(name), bytes(value)))));
            callCompletion(handle, 0, null, reply.statusCode(), new byte[0], headers.toArray(byte[][] ::new), body);
        } catch (InterruptedException e) {
            callCompletion(handle, CANCELED, null);
        } catch (IOException e) {
            callCompletion(handle, codeOf(e), bytes(e.toString()));
        } finally {
            BufferManager.destroyCxxString(body);
        }
    }

    private static int codeOf(IOException e) {
        if (e instanceof ConnectException) return ERROR_CONNECTING;
        if (e instanceof HttpTimeoutException) return TIMEOUT;
        return e instanceof BufferManager.BufferTooLargeException ? TOO_LARGE : IO_ERROR;
    }

    private void misbehave(String host) {
        byte[] ok = bytes("OK");
        switch (host) {
            case "throws.invalid" -> throw new IllegalArgumentException("refused");
            case "odd-headers.invalid" -> callCompletion(handle, 0, null, 200, ok, new byte[][] {ok}, 0);
            case "null-headers.invalid" -> callCompletion(handle, 0, null, 200, ok, null, 0);
            case "twice.invalid" -> {
                callCompletion(handle, TIMEOUT, null);
                callCompletion(handle, 0, null, 200, ok, new byte[0][], 0);
            }
            case "mixed-case.invalid" ->
                callCompletion(handle, 0, null, 200, ok, new byte[][] {bytes("Via"), ok, bytes("VIA"), ok}, 0);
            default -> {}
        }
    }

    private static String text(byte[] bytes) {
        return new String(bytes, ISO_8859_1);
    }

    private static byte[] bytes(String text) {
        return text.getBytes(ISO_8859_1);
    }
}
