#include "platform/android/opensl/player.hpp"

#include <algorithm>
#include <array>

namespace com::zentravox::audio::opensl {

bool Player::open() {
    if (!(create_output_mix() && create_player() && choose_voice_stream() && connect())) {
        discard();
        return false;
    }
    log(ANDROID_LOG_DEBUG, "OpenSL ES Player created.\n");
    return true;
}

void Player::close() {
    m_object.destroy({"Destroying player object interface...\n", "Player object interface destroyed.\n",
                      "Player object interface already destroyed.\n"});
    m_output_mix.destroy({"Destroying Output mix object...\n", "Output mix object destroyed.\n",
                          "Output mix object already destroyed.\n"});
}

int Player::start(std::uint32_t context_id) {
    m_context_id = context_id;
    SLuint32 state = 0;
    const bool started = (*m_play)->GetPlayState(m_play, &state) == SL_RESULT_SUCCESS &&
                         clear_queue() == SL_RESULT_SUCCESS && set_state(SL_PLAYSTATE_STOPPED) == SL_RESULT_SUCCESS &&
                         enqueue() == SL_RESULT_SUCCESS && set_state(SL_PLAYSTATE_PLAYING) == SL_RESULT_SUCCESS;
    if (!started) return ERR_START;
    log(ANDROID_LOG_INFO, "Player started.\n");
    return ERR_OK;
}

int Player::stop() {
    SLuint32 state = 0;
    if (succeeded((*m_play)->GetPlayState(m_play, &state), "Couldn't get play state.\n", ANDROID_LOG_WARN) &&
        state == SL_PLAYSTATE_STOPPED) {
        return ERR_ALREADY_STOPPED;
    }
    return set_state(SL_PLAYSTATE_STOPPED) == SL_RESULT_SUCCESS ? ERR_OK : ERR_STOP;
}

bool Player::create_output_mix() {
    const SLEngineItf engine = m_services.engine;
    const auto create = [&](SLObjectItf* mix) { return (*engine)->CreateOutputMix(engine, mix, 0, nullptr, nullptr); };
    return succeeded(m_output_mix.create(create), "Couldn't create output mix.\n") &&
           succeeded(m_output_mix.realize(), "Couldn't realize the output mix.\n");
}

bool Player::create_player() {
    SLDataLocator_AndroidSimpleBufferQueue queue{SL_DATALOCATOR_ANDROIDSIMPLEBUFFERQUEUE, queue_length};
    SLDataFormat_PCM format = pcm_format();
    SLDataSource source{&queue, &format};
    SLDataLocator_OutputMix mix{SL_DATALOCATOR_OUTPUTMIX, m_output_mix.get()};
    SLDataSink sink{&mix, nullptr};
    const std::array<SLInterfaceID, 3> ids{SL_IID_BUFFERQUEUE, SL_IID_VOLUME, SL_IID_ANDROIDCONFIGURATION};
    const std::array required{SL_BOOLEAN_TRUE, SL_BOOLEAN_TRUE, SL_BOOLEAN_TRUE};
    const SLEngineItf engine = m_services.engine;
    const auto create = [&](SLObjectItf* player) {
        return (*engine)->CreateAudioPlayer(engine, player, &source, &sink, ids.size(), ids.data(), required.data());
    };
    return succeeded(m_object.create(create), "Couldn't create audio player.\n");
}

bool Player::choose_voice_stream() {
    SLAndroidConfigurationItf configuration = nullptr;
    const SLint32 type = SL_ANDROID_STREAM_VOICE;
    return succeeded(m_object.get_interface(SL_IID_ANDROIDCONFIGURATION, configuration),
                     "Couldn't get player android configuration interface.\n") &&
           succeeded((*configuration)->SetConfiguration(configuration, SL_ANDROID_KEY_STREAM_TYPE, &type, sizeof type),
                     "Couldn't set configuration stream type.\n");
}

bool Player::connect() {
    SLVolumeItf volume = nullptr;
    return succeeded(m_object.realize(), "Couldn't realize player.\n") &&
           succeeded(m_object.get_interface(SL_IID_PLAY, m_play), "Couldn't get play interface.\n") &&
           succeeded(m_object.get_interface(SL_IID_BUFFERQUEUE, m_queue),
                     "Couldn't get player buffer queue interface.\n") &&
           succeeded((*m_queue)->RegisterCallback(m_queue, &on_buffer_played, this),
                     "Couldn't register player buffer queue callback.\n") &&
           succeeded(set_state(SL_PLAYSTATE_PLAYING), "Couldn't set play state to playing.\n") &&
           succeeded(m_object.get_interface(SL_IID_VOLUME, volume), "Couldn't get Volume interface.\n");
}

void Player::discard() {
    m_object.reset(); // It must not outlive the mix that it plays into.
    m_output_mix.reset();
}

void Player::on_buffer_played(SLAndroidSimpleBufferQueueItf, void* self) noexcept {
    Player& player = *static_cast<Player*>(self);
    std::ranges::fill(player.m_buffer, 0);
    if (const std::shared_lock lock{player.m_services.processing_lock, std::try_to_lock}) {
        player.m_services.host.get_playback_data(player.m_id, player.m_context_id, player.m_buffer.data(),
                                                 player.frames());
    }
    if (player.enqueue() != SL_RESULT_SUCCESS) log(ANDROID_LOG_ERROR, "enqueue method of sound buffer failed.\n");
}

} // namespace com::zentravox::audio::opensl
