// A Zentravox client for web pages. docs/web-clients.md explains each step.

const OPUS = 109;
const OPUS_LINES = [`a=rtpmap:${OPUS} opus/48000/2`, "a=extmap:2 urn:ietf:params:rtp-hdrext:ssrc-audio-level"];
const P256 = (name) => ({ name, namedCurve: "P-256" });
const SIGNATURE = { name: "ECDSA", hash: "SHA-256" };

// The server keeps a login 30 seconds at most. On a lossy link it may have nothing to send for long, while the
// browser's own resends back off; but once it has sent nothing for so long, the login is over, though its close may
// have been lost. The second connection is given up after as long a silence until the server has welcomed the client,
// though the server would keep it for a minute while the browser checks it.
const SILENCE_MS = 30000;

const toBase64 = (bytes) => btoa(String.fromCharCode(...new Uint8Array(bytes)));
const fromBase64 = (text) => Uint8Array.from(atob(text), (character) => character.charCodeAt(0));

const ESCAPES = { "\\": "\\", "/": "/", " ": "s", "|": "p", "\n": "n", "\r": "r", "\t": "t", "\f": "f", "\v": "v" };
const UNESCAPES = Object.fromEntries(Object.entries(ESCAPES).map(([plain, letter]) => [letter, plain]));

function buildCommand(name, parameters) {
    const escape = (value) => String(value).replace(/[\\/ |\n\r\t\f\v]/g, (plain) => "\\" + ESCAPES[plain]);
    return [name, ...Object.entries(parameters).map(([key, value]) => `${key}=${escape(value)}`)].join(" ");
}

function parseCommand(text) {
    const unescape = (value) => value.replace(/\\(.)/g, (_, letter) => UNESCAPES[letter] ?? letter);
    const items = text.split(" ").slice(1).map((item) => item.match(/^([^=]*)=?(.*)$/));
    return Object.fromEntries(items.map(([, key, value]) => [key, unescape(value)]));
}

// WebCrypto puts the byte 4 in front of a point; the server does not.
const exportPoint = async (key) => toBase64((await crypto.subtle.exportKey("raw", key)).slice(1));
const importPoint = (text, algorithm, usages) =>
    crypto.subtle.importKey("raw", Uint8Array.of(4, ...fromBase64(text)), P256(algorithm), true, usages);

/** A new identity. Keep it, in IndexedDB for example, to be the same client next time. */
export const createIdentity = () => crypto.subtle.generateKey(P256("ECDSA"), false, ["sign"]);

/** The server has its own payload type and extension ID for Opus, and the offer must name the same. */
function withServerCodec(offer) {
    const rewrite = (line) => {
        if (line.startsWith("m=audio")) return [`m=audio 9 UDP/TLS/RTP/SAVPF ${OPUS}`];
        if (line === "a=rtcp-mux") return [line, ...OPUS_LINES];
        return /^a=(rtpmap|fmtp|rtcp-fb|extmap):/.test(line) ? [] : [line];
    };
    return offer.split("\r\n").flatMap(rewrite).join("\r\n");
}

/** One WebRTC connection. The server takes no part in signalling, so the page writes the answers itself. */
class Link {
    #server;
    #credentials;
    #talkers = new Map();

    constructor(server, credentials) {
        this.#server = server;
        this.#credentials = credentials;
        this.peer = new RTCPeerConnection({ bundlePolicy: "max-bundle" });
        this.channel = this.peer.createDataChannel("commands");
        this.opened = new Promise((resolve) => this.channel.addEventListener("open", resolve));
        this.closed = new Promise((resolve) => {
            this.channel.addEventListener("close", resolve);
            this.peer.addEventListener("connectionstatechange", () => {
                if (this.peer.connectionState === "failed") resolve();
            });
        });
    }

    unlessClosed(promise) {
        return Promise.race([promise, this.closed.then(() => Promise.reject(new Error("the connection has ended")))]);
    }

    nextMessage() {
        return this.unlessClosed(new Promise((resolve) => (this.channel.onmessage = (event) => resolve(event.data))));
    }

    /**
     * Rejects once the server has sent nothing on this connection for so long: no message, acknowledgement or resend.
     * Answers to connectivity checks do not count, since the server gives those of a login to anybody. Never settles
     * once the connection is closed or `isOver` holds.
     */
    async silence(milliseconds, isOver = () => false) {
        let received = -1;
        let since = performance.now();
        while (this.peer.connectionState !== "closed" && !isOver()) {
            let total = 0;
            (await this.peer.getStats()).forEach((report) => {
                if (report.type === "transport") total += report.bytesReceived ?? 0;
            });
            if (total !== received) [received, since] = [total, performance.now()];
            if (performance.now() - since >= milliseconds) {
                throw new Error(`the server has sent nothing for ${milliseconds / 1000} seconds`);
            }
            await new Promise((resolve) => setTimeout(resolve, 500));
        }
        return new Promise(() => {});
    }

    /** Adds a stream for the voice of one client, which arrives with the next negotiation. */
    addTalker(clientId) {
        const transceiver = this.peer.addTransceiver("audio", { direction: "recvonly" });
        this.#talkers.set(transceiver, clientId);
        return transceiver.receiver.track;
    }

    async negotiate() {
        await this.peer.setLocalDescription({ type: "offer", sdp: withServerCodec((await this.peer.createOffer()).sdp) });
        // The server stays with the first address that reaches it, so the browser must know its best one by then.
        while (this.peer.iceGatheringState !== "complete") {
            await new Promise((resolve) => (this.peer.onicegatheringstatechange = resolve));
        }
        const mids = [...this.peer.localDescription.sdp.matchAll(/^a=mid:(\S+)/gm)].map((match) => match[1]);
        const head = ["v=0", "o=- 1 1 IN IP4 0.0.0.0", "s=-", "t=0 0", "a=ice-lite", `a=group:BUNDLE ${mids.join(" ")}`];
        const sdp = [...head, ...mids.flatMap((mid) => this.#section(mid)), ""].join("\r\n");
        await this.peer.setRemoteDescription({ type: "answer", sdp });
    }

    #section(mid) {
        const transport = [
            "c=IN IP4 0.0.0.0",
            `a=mid:${mid}`,
            `a=ice-ufrag:${this.#credentials["ice-ufrag"]}`,
            `a=ice-pwd:${this.#credentials["ice-pwd"]}`,
            `a=fingerprint:${this.#credentials.fingerprint}`,
            "a=setup:passive",
            `a=candidate:1 1 udp 2130706431 ${this.#server.address} ${this.#server.port} typ host`,
        ];
        const audio = this.peer.getTransceivers().find((transceiver) => transceiver.mid === mid);
        if (!audio) return ["m=application 9 UDP/DTLS/SCTP webrtc-datachannel", ...transport, "a=sctp-port:5000"];

        const id = this.#talkers.get(audio);
        const stream = id ? ["a=sendonly", `a=msid:t${id} t${id}`, `a=ssrc:${id} cname:${id}`] : ["a=recvonly"];
        return [`m=audio 9 UDP/TLS/RTP/SAVPF ${OPUS}`, ...transport, "a=rtcp-mux", ...OPUS_LINES, ...stream];
    }
}

/** Both sides prove their identities, and the server hands over the credentials of the second connection. */
async function exchangeProofs(link, hello, identity) {
    const ephemeral = await crypto.subtle.generateKey(P256("ECDH"), false, ["deriveKey"]);
    const agreement = { name: "ECDH", public: await importPoint(hello.pk, "ECDH", []) };
    const key = await crypto.subtle.deriveKey(agreement, ephemeral.privateKey, { name: "AES-CTR", length: 256 }, false, ["encrypt"]);
    const cipher = (counter, bytes) => crypto.subtle.encrypt({ name: "AES-CTR", counter, length: 128 }, key, bytes);

    const iv = crypto.getRandomValues(new Uint8Array(16));
    const challenge = Uint8Array.of(...iv, ...fromBase64(hello.iv));
    const proof = toBase64(await crypto.subtle.sign(SIGNATURE, identity.privateKey, challenge));
    const own = buildCommand("credentials", { id: await exportPoint(identity.publicKey), proof });
    const cred = toBase64(await cipher(iv, new TextEncoder().encode(own)));
    link.channel.send(buildCommand("login", { pk: await exportPoint(ephemeral.publicKey), iv: toBase64(iv), cred }));

    const reply = parseCommand(await link.nextMessage());
    const theirs = parseCommand(new TextDecoder().decode(await cipher(fromBase64(hello.iv), fromBase64(reply.cred))));
    const serverKey = await importPoint(theirs.id, "ECDSA", ["verify"]);
    if (!(await crypto.subtle.verify(SIGNATURE, serverKey, fromBase64(theirs.proof), challenge))) {
        throw new Error("the server has not proved its identity");
    }
    return theirs;
}

async function logIn(server, settings, identity) {
    const link = new Link(server, { "ice-ufrag": "Login", "ice-pwd": settings.loginPassword, fingerprint: settings.loginFingerprint });
    const exchange = async () => {
        const [hello] = await Promise.all([link.nextMessage(), link.negotiate()]);
        return exchangeProofs(link, parseCommand(hello), identity);
    };
    try {
        return await Promise.race([exchange(), link.silence(SILENCE_MS)]);
    } finally {
        link.peer.close();
    }
}

/** A refusal of "clientinit" is the one message that may come as a text command. */
function parseMessage(text) {
    if (text.startsWith("{")) return JSON.parse(text);
    const { id, msg } = parseCommand(text);
    return { type: "error", status: { code: Number(id), message: msg } };
}

export class Client {
    /** Gets every message of the server. */
    onmessage = (message) => {};

    /** The server's public key. Compare it with the one that you expect, or saw last time. */
    serverIdentity;
    clientId;
    closed;

    #link;
    #replies = new Map();
    #requests = 0;
    #negotiation = Promise.resolve();
    #voices = new Map();

    /**
     * @param server      {address, port}; the address must be numeric.
     * @param settings    The contents of web_client.json.
     * @param properties  Of the client, by their protocol names: client_nickname at least.
     * @param microphone  An audio track, if the client is to talk.
     */
    async connect({ server, settings, identity, properties, microphone }) {
        const credentials = await logIn(server, settings, identity);
        this.serverIdentity = credentials.id;

        const link = (this.#link = new Link(server, credentials));
        this.closed = link.closed.then(() => link.peer.close());
        link.channel.onmessage = (event) => this.#receive(parseMessage(event.data));
        let isWelcomed = false;
        try {
            const entered = this.#enter(settings, properties, microphone);
            await Promise.race([entered, link.silence(SILENCE_MS, () => isWelcomed)]);
        } catch (error) {
            link.peer.close();
            throw error;
        } finally {
            isWelcomed = true;
        }
    }

    /** Opens the data channel of the second connection, and becomes a client. */
    async #enter(settings, properties, microphone) {
        const link = this.#link;
        if (microphone) link.peer.addTransceiver(microphone, { direction: "sendonly" });
        await link.negotiate();
        await link.unlessClosed(link.opened);

        link.channel.send(buildCommand("clientinit", {
            client_platform: settings.platform,
            client_version: settings.version,
            client_version_sign: settings.versionSign,
            client_input_hardware: microphone ? 1 : 0,
            client_output_hardware: 1,
            ...properties,
        }));
        const welcome = await this.#replyTo("login");
        if (welcome.type === "error") throw new Error(welcome.status.message);
        this.clientId = welcome.payload.client.id;
        link.channel.send("webrtc_answer_aliases");
    }

    /** Sends a command, and resolves with the server's {code, message}. */
    async request(type, payload) {
        const returnCode = `request${++this.#requests}`;
        this.#link.channel.send(JSON.stringify({ type, payload, returnCode }));
        return (await this.#replyTo(returnCode)).status;
    }

    /** Resolves with the audio track of another client. */
    voiceOf(clientId) {
        if (!this.#voices.has(clientId)) {
            this.#negotiation = this.#negotiation.then(async () => {
                const track = this.#link.addTalker(clientId);
                await this.#link.negotiate();
                return track;
            });
            this.#voices.set(clientId, this.#negotiation);
        }
        return this.#voices.get(clientId);
    }

    close() {
        this.#link?.peer.close();
    }

    #replyTo(code) {
        return this.#link.unlessClosed(new Promise((resolve) => this.#replies.set(code, resolve)));
    }

    #receive(message) {
        const endsLogin = message.type === "initServer" || message.type === "error";
        const code = message.returnCode ?? (endsLogin ? "login" : null);
        this.#replies.get(code)?.(message);
        this.#replies.delete(code);
        this.onmessage(message);
    }
}
