// What the tests do in the page.

import { Client, createIdentity } from "./page/zentravox.js";

const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

export class Visitor extends Client {
    #sound = new AudioContext({ sampleRate: 48000 });
    #messages = [];

    onmessage = (message) => this.#messages.push(message);

    /**
     * The microphone is an oscillator, since the browser's voice detector lets little of its fake device through.
     * Without a pitch, the visitor has no microphone.
     */
    async join(address, port, properties, hertz = 700) {
        await this.connect({
            server: { address, port },
            settings: await (await fetch("web_client.json")).json(),
            identity: (Visitor.identity ??= await createIdentity()),
            properties,
            microphone: hertz ? this.#tone(hertz) : undefined,
        });
        return this.clientId;
    }

    /** Has so many visitors join at once, with no microphone. Each gives the milliseconds it took, or why it failed. */
    static crowd(count, address, port) {
        return Promise.all(
            Array.from({ length: count }, async (_, number) => {
                const begun = performance.now();
                try {
                    await new Visitor().join(address, port, { client_nickname: `Crowd${number}` }, null);
                    return performance.now() - begun;
                } catch (error) {
                    return error.message;
                }
            }),
        );
    }

    /** Has so many visitors join at once, with no microphone, and keeps them. Resolves with their client IDs. */
    static async gather(count, address, port) {
        Visitor.present = await Promise.all(
            Array.from({ length: count }, async (_, number) => {
                const visitor = new Visitor();
                await visitor.join(address, port, { client_nickname: `Guest${number}` }, null);
                return visitor;
            }),
        );
        return Visitor.present.map((visitor) => visitor.clientId);
    }

    /**
     * For each visitor that `gather` keeps, once its connection has ended: whether the server told it that it left, and
     * the milliseconds from `since` (a time of `performance.now()`) to the end.
     */
    static endings(since) {
        return Promise.all(
            Visitor.present.map(async (visitor) => {
                await visitor.closed;
                const ended = performance.now() - since;
                const told = visitor.takeAll("clientMoved").some(
                    (move) => move.visibility == 2 && move.clients.some((client) => client.id == visitor.clientId),
                );
                return { told, ended };
            }),
        );
    }

    #tone(hertz) {
        const microphone = this.#sound.createMediaStreamDestination();
        const oscillator = new OscillatorNode(this.#sound, { frequency: hertz });
        oscillator.connect(new GainNode(this.#sound, { gain: 0.3 })).connect(microphone);
        oscillator.start();
        return microphone.stream.getAudioTracks()[0];
    }

    /** Removes all messages of a type that have come, and gives their payloads. */
    takeAll(type) {
        const taken = this.#messages.filter((message) => message.type === type);
        this.#messages = this.#messages.filter((message) => message.type !== type);
        return taken.map((message) => message.payload);
    }

    /** Waits for a message, removes it, and gives its payload. */
    async take(type, matches = () => true) {
        for (;; await pause(10)) {
            const index = this.#messages.findIndex((message) => message.type === type && matches(message.payload));
            if (index >= 0) return this.#messages.splice(index, 1)[0].payload ?? null;
        }
    }

    /** Resolves once the voice of a client is this tone: loud, at its pitch, and with little else. */
    async hearTone(clientId, hertz) {
        const stream = new MediaStream([await this.voiceOf(clientId)]);
        // A remote track delivers nothing unless an element plays it.
        Object.assign(document.body.appendChild(new Audio()), { srcObject: stream }).play();
        const analyser = new AnalyserNode(this.#sound, { fftSize: 8192, smoothingTimeConstant: 0 });
        this.#sound.createMediaStreamSource(stream).connect(analyser);

        const decibels = new Float32Array(analyser.frequencyBinCount);
        const isNear = (bin) => Math.abs((bin * this.#sound.sampleRate) / analyser.fftSize - hertz) < 20;
        for (;; await pause(50)) {
            analyser.getFloatFrequencyData(decibels);
            const power = (wanted) => decibels.reduce((sum, level, bin) => sum + (wanted(bin) ? 10 ** (level / 10) : 0), 0);
            if (power(isNear) > 1e-4 && power(isNear) > 0.9 * power(() => true)) return true;
        }
    }
}
