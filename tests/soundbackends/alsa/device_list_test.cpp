#include "soundbackends/alsa/device_list.hpp"

#include <alsa/asoundlib.h>
#include <gmock/gmock.h>

#include <atomic>

#include "support/wait.hpp"

namespace {

/// Card 0 is built in: device 0 works both ways, and device 3 only plays. Card 1 refuses to open. Card 2 is a headset.
std::atomic<int> card_count;
std::atomic<int> walk_result;
thread_local int open_card;

} // namespace

// These take the place of alsa-lib's own, for this program.
extern "C" {

int snd_card_next(int* card) {
    *card = *card + 1 < card_count ? *card + 1 : -1;
    return walk_result;
}

int snd_ctl_open(snd_ctl_t**, const char* name, int) {
    open_card = std::string_view(name).back() - '0';
    return open_card == 1 ? -EACCES : 0;
}

int snd_ctl_card_info(snd_ctl_t*, snd_ctl_card_info_t*) {
    return 0;
}

const char* snd_ctl_card_info_get_name(const snd_ctl_card_info_t*) {
    return open_card == 0 ? "Board" : "Headset";
}

int snd_ctl_pcm_next_device(snd_ctl_t*, int* device) {
    *device = *device < 0 ? 0 : *device == 0 && open_card == 0 ? 3 : -1;
    return 0;
}

int snd_ctl_pcm_info(snd_ctl_t*, snd_pcm_info_t* info) {
    return snd_pcm_info_get_device(info) == 3 && snd_pcm_info_get_stream(info) == SND_PCM_STREAM_CAPTURE ? -ENOENT : 0;
}

const char* snd_pcm_info_get_name(const snd_pcm_info_t* info) {
    return snd_pcm_info_get_device(info) == 3 ? "HDMI" : "Analog";
}
}

namespace com::zentravox::soundbackend::alsa {
namespace {

using testing::ElementsAre;
using testing::Pair;

class Card_List : public testing::Test {
protected:
    Card_List() {
        card_count = 1;
        walk_result = 0;
    }

    static Card_List& of(void* self) { return *static_cast<Card_List*>(self); }

    using Notice = std::tuple<int, std::string, int>;
    test::Mailbox<Notice> notices;
    test::Mailbox<std::pair<int, std::string>> messages;
    const Host host{{
        .callbackParam = this,
        .notify =
            [](void* self, int type, const char* id, int value) {
                of(self).notices.post({type, id, value});
            },
        .message =
            [](void* self, const char*, const char* text, int level) {
                of(self).messages.post({level, text});
            },
    }};
};

TEST_F(Card_List, NamesEachDeviceInItsDirectionsAndSkipsACardThatFails) {
    card_count = 3;
    const Device_List list(host, std::chrono::hours(1));
    EXPECT_THAT(list.devices(DEVICETYPE_PLAYBACK), ElementsAre(Pair("plughw:0,0", "Board(Analog) [plughw:0,0]"),
                                                               Pair("plughw:0,3", "Board(HDMI) [plughw:0,3]"),
                                                               Pair("plughw:2,0", "Headset(Analog) [plughw:2,0]")));
    EXPECT_THAT(list.devices(DEVICETYPE_CAPTURE), ElementsAre(testing::Key("plughw:0,0"), testing::Key("plughw:2,0")));
    EXPECT_THAT(messages.next().value(), Pair(MESSAGELEVEL_ERROR, "snd_ctl_open failure: Permission denied\n"));
    EXPECT_TRUE(notices.empty());
}

TEST_F(Card_List, AFailedWalkIsAnErrorAndNotTheEndOfTheApplication) {
    walk_result = -EIO;
    EXPECT_TRUE(scan_cards(DEVICETYPE_PLAYBACK, host).empty());
    EXPECT_THAT(messages.next().value(), Pair(MESSAGELEVEL_ERROR, testing::StartsWith("snd_card_next failure: ")));
}

TEST_F(Card_List, AnnouncesAHeadsetAsItComesAndGoes) {
    const Device_List list(host, std::chrono::milliseconds(1));
    const auto two_notices = [&] { return std::vector{notices.next().value(), notices.next().value()}; };
    // The change may fall between the scans of the two directions, so either can be announced first.
    const auto both_directions = [&] { return std::vector{two_notices(), two_notices()}; };
    const auto added = [](int type) {
        return std::vector<Notice>{{NOTIFY_DEVICEADDED, "plughw:2,0", type},
                                   {NOTIFY_DEVICESTATECHANGED, "plughw:2,0", DEVICESTATE_AVAILABLE}};
    };
    const auto removed = [](int type) {
        return std::vector<Notice>{{NOTIFY_DEVICESTATECHANGED, "plughw:2,0", DEVICESTATE_UNAVAILABLE},
                                   {NOTIFY_DEVICEREMOVED, "plughw:2,0", type}};
    };

    card_count = 3;
    EXPECT_THAT(both_directions(),
                testing::UnorderedElementsAre(added(DEVICETYPE_PLAYBACK), added(DEVICETYPE_CAPTURE)));
    EXPECT_TRUE(list.devices(DEVICETYPE_CAPTURE).contains("plughw:2,0"));
    card_count = 1;
    EXPECT_THAT(both_directions(),
                testing::UnorderedElementsAre(removed(DEVICETYPE_PLAYBACK), removed(DEVICETYPE_CAPTURE)));
}

} // namespace
} // namespace com::zentravox::soundbackend::alsa
