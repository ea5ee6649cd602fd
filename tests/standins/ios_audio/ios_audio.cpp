/*
 * Simulates the audio session, the I/O units and the main queue of iOS within one process. The
 * backend reaches it through platform(), and the control functions drive it from outside. A new
 * unit takes its formats from the phone's settings, and startHardware makes it the running unit.
 * Each pump then runs one cycle of that unit, first the capture handler and then the output
 * provider. Notifications go to a copied list of observers, while changes to the list wait until
 * the delivery is over.
 */
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "standins/ios_audio/control.hpp"

namespace com::zentravox::standin::ios_audio {
namespace {

using namespace soundbackend::ios;

/// A value that any thread may use.
template <class Value>
class Guarded {
public:
    Value get() const {
        return with([](const Value& value) { return value; });
    }
    // Reading and emptying happen under one lock, so an element pushed meanwhile lands either in
    // this result or in the next, and is not lost.
    Value take() {
        return with([](Value& value) { return std::exchange(value, {}); });
    }
    void push(auto element) {
        with([&](Value& value) { value.push_back(std::move(element)); });
    }

    // The plain auto result is a copy, so no reference to the value gets out through it. The mutex
    // is not recursive: the function passed in must not use the same Guarded again.
    auto with(const auto& use) const {
        const std::lock_guard lock(m_mutex);
        return use(m_value);
    }

private:
    mutable std::mutex m_mutex;
    mutable Value m_value{};
};

Guarded<Phone> phone;
Guarded<std::vector<std::string>> call_log;
Guarded<std::vector<std::function<void()>>> main_queue;

// The call is logged before the planned failure is looked up, so refused calls appear in the log
// as well. An argument follows the name after a space, as in "create_unit vpio".
Refusal call(const std::string& name, const std::string& argument = {}) {
    call_log.push(argument.empty() ? name : name + ' ' + argument);
    const int code = control().planned_failure(name);
    return code ? Refusal({code, "refused"}) : std::nullopt;
}

std::uint32_t channels_of(Direction direction) {
    return direction == DEVICETYPE_PLAYBACK ? phone.get().output_channels : phone.get().input_channels;
}

class Unit;
// Starting and stopping take it too, so stopHardware returns only after a cycle in progress has
// ended. A callback inside a cycle must therefore not start or stop a unit.
std::mutex io_mutex; ///< Held throughout a cycle.
Unit* running_unit = nullptr;

class Unit final : public Audio_Unit {
public:
    // Both buses are made here, which the later lookups with at() rely on. They start out as not
    // interleaved and not enabled.
    Unit() {
        const Phone now = phone.get();
        for (const Direction bus : {DEVICETYPE_PLAYBACK, DEVICETYPE_CAPTURE}) {
            m_buses[bus].format = {now.hardware_format, now.sample_rate, channels_of(bus), false, now.layout};
        }
    }

    void setOutputProvider(Output_Provider provider) override { m_provider = std::move(provider); }
    void setInputHandler(Input_Handler handler) override { m_handler = std::move(handler); }

    Audio_Format format(Direction bus) const override { return m_buses.at(bus).format; }

    Refusal setFormat(Direction bus, const Audio_Format& format) override {
        const Refusal refusal = call(__func__);
        // A refused format leaves the bus as it was.
        if (!refusal) m_buses.at(bus).format = format;
        return refusal;
    }

    void enable(Direction direction) override { m_buses.at(direction).enabled = true; }
    // A phone with 0 input channels thus yields a unit that cannot record.
    bool canPerform(Direction direction) const override { return format(direction).channelCount > 0; }
    bool isEnabled(Direction direction) const override { return m_buses.at(direction).enabled; }

    Refusal startHardware() override {
        const Refusal refusal = call(__func__);
        const std::lock_guard lock(io_mutex);
        // The last unit to start takes over from one that was running. After a refusal, the former
        // one goes on.
        if (!refusal) running_unit = this;
        return refusal;
    }

    void stopHardware() override {
        call(__func__);
        const std::lock_guard lock(io_mutex);
        // Stopping a unit that has been replaced must not stop its successor.
        if (running_unit == this) running_unit = nullptr;
    }

    // The capture handler calls this from within a cycle, as m_heard refers to that cycle's
    // samples.
    OSStatus renderBlock(Action_Flags&, const AudioTimeStamp&, std::uint32_t frames, AudioBufferList& list) override {
        constexpr OSStatus bad_parameter = -50;
        if (const int status = control().planned_failure(__func__)) return status;
        const AudioBuffer& buffer = list.mBuffers[0];
        const std::size_t samples = frames * format(DEVICETYPE_CAPTURE).channelCount;
        // The buffer must fit exactly, at two bytes a sample: 480 frames of one channel need 960
        // bytes.
        if (buffer.mDataByteSize != 2 * samples || !buffer.mData) return bad_parameter;
        // Zeros first, so that whatever the heard samples do not reach stays silent.
        std::memset(buffer.mData, 0, buffer.mDataByteSize);
        std::copy_n(m_heard.begin(), std::min(samples, m_heard.size()), static_cast<std::int16_t*>(buffer.mData));
        return noErr;
    }

    Cycle cycle(std::uint32_t frames, std::span<const std::int16_t> heard) {
        // Fills the output beforehand, so that samples which the provider leaves unwritten can be
        // told from silence.
        constexpr std::int16_t stale = 12345;
        Action_Flags flags = 0;
        // Set before the handler runs, as the handler reads it through renderBlock.
        m_heard = heard;
        if (isEnabled(DEVICETYPE_CAPTURE)) m_handler(flags, {}, frames);

        // Until its format is set, a bus has a buffer of floats for each channel, and only the first is staged.
        const Audio_Format output = format(DEVICETYPE_PLAYBACK);
        // Two 16-bit samples take the room of one float, hence the 2. With 480 frames, interleaved
        // mono gives 480 samples, and a bus without a set format gives 960, which are 480 floats.
        std::vector<std::int16_t> played(frames * (output.interleaved ? output.channelCount : 2), stale);
        AudioBufferList list{1, {{output.channelCount, static_cast<UInt32>(2 * played.size()), played.data()}}};
        if (isEnabled(DEVICETYPE_PLAYBACK)) m_provider(flags, frames, list);
        return {true, (flags & output_is_silence) != 0, std::move(played)};
    }

private:
    struct Bus {
        Audio_Format format;
        bool enabled = false;
    };

    const Control::Counted m_counted{control()};
    std::map<Direction, Bus> m_buses;
    Output_Provider m_provider;
    Input_Handler m_handler;
    // Not a copy: it is valid only as long as the samples given to pump.
    std::span<const std::int16_t> m_heard;
};

class Session final : public Audio_Session {
public:
    Refusal setPreferredSampleRate(double rate) override {
        // The wish is kept even if the call is refused, and it does not change sampleRate, which
        // stays the phone's.
        m_preferred_rate = rate;
        return call(__func__);
    }

    double preferredSampleRate() const override { return m_preferred_rate; }
    double sampleRate() const override { return phone.get().sample_rate; }

    Refusal setPreferredIOBufferDuration(double seconds) override {
        m_buffer_duration = seconds;
        return call(__func__);
    }

    double IOBufferDuration() const override { return m_buffer_duration; }
    Refusal setCategory(Category, unsigned options) override { return call(__func__, std::to_string(options)); }
    Refusal setMode(Mode) override { return call(__func__); }
    Refusal activate() override { return call(__func__); }
    // The answer comes on the calling thread, before this returns.
    void requestRecordPermission(std::function<void(bool)> answer) override { answer(phone.get().grants_recording); }

    int maximumNumberOfChannels(Direction direction) const override { return channels_of(direction); }
    int preferredNumberOfChannels(Direction direction) const override { return channels_of(direction); }
    Refusal setPreferredNumberOfChannels(Direction, int) override { return call(__func__); }

    Route currentRoute() const override { return phone.get().route; }

private:
    std::atomic<double> m_preferred_rate = 0;
    std::atomic<double> m_buffer_duration = 0;
};

class System final : public Platform {
public:
    double foundation_version() const override { return phone.get().foundation_version; }
    // On Linux, the ID of the first thread equals that of the process.
    bool is_main_thread() const override { return ::gettid() == ::getpid(); }
    void queue_on_main_thread(std::function<void()> task) override { main_queue.push(std::move(task)); }
    Audio_Session& session() override { return m_session; }

    std::variant<std::unique_ptr<Audio_Unit>, Platform_Error> create_unit(Unit_Subtype subtype) override {
        if (const Refusal refusal = call(__func__, subtype == Unit_Subtype::remote_io ? "rioc" : "vpio")) {
            return *refusal;
        }
        return std::make_unique<Unit>();
    }

    void addObserver(Session_Observer& observer) override {
        // Adding an observer twice keeps the one entry, so a single removal is enough.
        change_observers([&] { m_observers.try_emplace(&observer, control()); });
    }

    void removeObserver(Session_Observer& observer) override {
        // The wait in change_observers means that no delivery is using the observer once this
        // returns, so it may then be destroyed. An observer must not remove itself during a
        // delivery, as it would wait for its own end.
        change_observers([&] { m_observers.erase(&observer); });
    }

    /// Without the lock, as an observer takes the host's locks, under which observers are added.
    void post(const std::function<void(Session_Observer&)>& deliver) {
        std::vector<Session_Observer*> observers;
        // This waits for an earlier post as well, so posts take their turns. The flag is set under
        // the same lock as the copy is made, which keeps the copied pointers valid throughout the
        // delivery.
        change_observers([&] {
            for (const auto& entry : m_observers) observers.push_back(entry.first);
            m_posting = true;
        });
        for (Session_Observer* observer : observers) deliver(*observer);
        const std::lock_guard lock(m_mutex);
        m_posting = false;
        // Adders, removers and other posts may all be waiting, so all are woken.
        m_posted.notify_all();
    }

private:
    void change_observers(const std::function<void()>& change) {
        std::unique_lock lock(m_mutex);
        m_posted.wait(lock, [&] { return !m_posting; });
        change();
    }

    Session m_session;
    std::mutex m_mutex;
    std::condition_variable m_posted;
    bool m_posting = false;
    std::map<Session_Observer*, Control::Counted> m_observers;
} the_system;

} // namespace

Control& control() {
    static Control control;
    return control;
}

void set_phone(const Phone& changed) {
    phone.with([&](Phone& value) { value = changed; });
}

Cycle pump(std::uint32_t frames, std::span<const std::int16_t> heard) {
    const std::lock_guard lock(io_mutex);
    // Without a running unit the result is an empty cycle, with ran false.
    return running_unit ? running_unit->cycle(frames, heard) : Cycle{};
}

void interrupt(unsigned type) {
    the_system.post([&](Session_Observer& observer) { observer.onInterruptNotification(Interruption_Type{type}); });
}

void change_route(unsigned reason) {
    the_system.post(
        [&](Session_Observer& observer) { observer.onRouteChangedNotification(Route_Change_Reason{reason}); });
}

void reset_media_services() {
    the_system.post(&Session_Observer::onMediaServicesWereReset);
}

void run_main_queue() {
    // The queue is emptied before the first task runs, so tasks that these queue wait for the next
    // call. They run on the calling thread.
    for (const auto& task : main_queue.take()) task();
}

std::vector<std::string> calls() {
    return call_log.take();
}

} // namespace com::zentravox::standin::ios_audio

com::zentravox::soundbackend::ios::Platform& com::zentravox::soundbackend::ios::platform() {
    return standin::ios_audio::the_system;
}
