package android.media;

/** A stand-in for the platform's class. Tests set what it answers. */
public final class AudioSystem {
    private static int rate = 48000;
    private static int frames = 480;
    private static boolean knowsFrames = true;

    public static void set(int newRate, int newFrames, boolean newKnowsFrames) {
        rate = newRate;
        frames = newFrames;
        knowsFrames = newKnowsFrames;
    }

    public static int getPrimaryOutputSamplingRate() {
        return rate;
    }

    public static int getPrimaryOutputFrameCount() {
        if (!knowsFrames) throw new UnsupportedOperationException();
        return frames;
    }
}
