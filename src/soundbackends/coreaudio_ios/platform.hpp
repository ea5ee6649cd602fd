#pragma once

#include <CoreAudio/CoreAudioTypes.h>
#include <zentravox/soundbackend.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// All that the plug-in needs of the Objective-C objects of iOS.

namespace com::zentravox::soundbackend::ios {

using Direction = zvxsoundbackend_deviceType;

/// An `NSError`.
struct Platform_Error {
    long code;
    std::string description;
};

/// Empty for success.
using Refusal = std::optional<Platform_Error>;

enum class Common_Format { other, float32, float64, int16, int32 };

struct Channel_Layout {
    AudioChannelLayoutTag tag;
    std::vector<AudioChannelDescription> descriptions;
};

/// An `AVAudioFormat`.
struct Audio_Format {
    Common_Format commonFormat = Common_Format::other;
    double sampleRate = 0;
    std::uint32_t channelCount = 0;
    bool interleaved = false;
    std::optional<Channel_Layout> channelLayout;
};

using Action_Flags = std::uint32_t;
inline constexpr Action_Flags output_is_silence = 0x10;

/// An `AUAudioUnit`. The bus of a direction is input bus 0 for playback, and output bus 1 for capture.
class Audio_Unit {
public:
    /// These two run on the unit's I/O thread.
    using Output_Provider = std::function<OSStatus(Action_Flags&, std::uint32_t frames, AudioBufferList&)>;
    using Input_Handler = std::function<void(Action_Flags&, const AudioTimeStamp&, std::uint32_t frames)>;

    virtual ~Audio_Unit() = default;

    virtual void setOutputProvider(Output_Provider provider) = 0;
    virtual void setInputHandler(Input_Handler handler) = 0;

    virtual Audio_Format format(Direction bus) const = 0;
    virtual Refusal setFormat(Direction bus, const Audio_Format& format) = 0;

    virtual void enable(Direction direction) = 0;
    virtual bool canPerform(Direction direction) const = 0;
    virtual bool isEnabled(Direction direction) const = 0;

    virtual Refusal startHardware() = 0;
    virtual void stopHardware() = 0; ///< Neither handler runs once it has returned.

    /// From within the input handler: fetches the captured block.
    virtual OSStatus renderBlock(Action_Flags&, const AudioTimeStamp&, std::uint32_t frames, AudioBufferList&) = 0;
};

struct Port {
    bool hasHardwareVoiceCallProcessing = false;
};

struct Route {
    std::vector<Port> inputs;
    std::vector<Port> outputs;
};

enum class Category { play_and_record };
enum class Mode { voice_chat };
enum Category_Option : unsigned {
    mix_with_others = 1,
    allow_bluetooth = 4,
    default_to_speaker = 8,
    allow_bluetooth_a2dp = 32,
};

/// The shared `AVAudioSession`.
class Audio_Session {
public:
    virtual ~Audio_Session() = default;

    virtual Refusal setPreferredSampleRate(double rate) = 0;
    virtual double preferredSampleRate() const = 0;
    virtual double sampleRate() const = 0;

    virtual Refusal setPreferredIOBufferDuration(double seconds) = 0;
    virtual double IOBufferDuration() const = 0;

    virtual Refusal setCategory(Category category, unsigned options) = 0;
    virtual Refusal setMode(Mode mode) = 0;
    virtual Refusal activate() = 0;

    /// The answer comes at any time, on any thread.
    virtual void requestRecordPermission(std::function<void(bool granted)> answer) = 0;

    virtual int maximumNumberOfChannels(Direction direction) const = 0;
    virtual int preferredNumberOfChannels(Direction direction) const = 0;
    virtual Refusal setPreferredNumberOfChannels(Direction direction, int channels) = 0;

    virtual Route currentRoute() const = 0;
};

/// Both may come with other values than those named.
enum class Interruption_Type : unsigned { ended = 0, began = 1 };
enum class Route_Change_Reason : unsigned { new_device_available = 1, category_change = 3 };

/// Receives the shared session's notifications, one at a time. One that lacks its type or reason is not passed on.
class Session_Observer {
public:
    virtual ~Session_Observer() = default;

    virtual void onInterruptNotification(Interruption_Type type) = 0;
    virtual void onRouteChangedNotification(Route_Change_Reason reason) = 0;
    virtual void onMediaServicesWereReset() = 0;
};

/// Of Apple's output units.
enum class Unit_Subtype { voice_processing_io, remote_io };

/// Any thread may call it, and its session.
class Platform {
public:
    virtual ~Platform() = default;

    /// `NSFoundationVersionNumber`.
    virtual double foundation_version() const = 0;

    virtual bool is_main_thread() const = 0;

    /// Returns at once. Tasks run in the order in which they were queued.
    virtual void queue_on_main_thread(std::function<void()> task) = 0;

    virtual Audio_Session& session() = 0;
    virtual std::variant<std::unique_ptr<Audio_Unit>, Platform_Error> create_unit(Unit_Subtype subtype) = 0;

    virtual void addObserver(Session_Observer& observer) = 0;

    /// Waits for a notification that the observer is handling.
    virtual void removeObserver(Session_Observer& observer) = 0;
};

/// The binding to the system defines this.
Platform& platform();

} // namespace com::zentravox::soundbackend::ios
