#pragma once

#include <CoreAudio/CoreAudio.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace com::zentravox::audio {

/// One property of one of Core Audio's objects.
class Object_Property {
public:
    Object_Property(AudioObjectID object, AudioObjectPropertySelector selector,
                    AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal)
        : m_object(object), m_address{selector, scope, kAudioObjectPropertyElementMain} {}

    template <class Value>
    OSStatus get(Value& value) const {
        UInt32 size = sizeof value;
        return AudioObjectGetPropertyData(m_object, &m_address, 0, nullptr, &size, &value);
    }

    template <class Value>
    OSStatus set(const Value& value) const {
        return AudioObjectSetPropertyData(m_object, &m_address, 0, nullptr, sizeof value, &value);
    }

    OSStatus get_size(UInt32& size) const {
        return AudioObjectGetPropertyDataSize(m_object, &m_address, 0, nullptr, &size);
    }

    /// Reads a property whose size varies, into at most `room` bytes.
    template <class Element>
    OSStatus get_array(UInt32 room, std::vector<Element>& elements) const {
        elements.resize(room / sizeof(Element));
        const OSStatus status = AudioObjectGetPropertyData(m_object, &m_address, 0, nullptr, &room, elements.data());
        elements.resize(status == noErr ? room / sizeof(Element) : 0);
        return status;
    }

private:
    AudioObjectID m_object;
    AudioObjectPropertyAddress m_address;
};

/// The array that ends a record, as far as both its count and the record's bytes reach.
template <class Element>
std::span<const Element> trailing_array(std::span<const std::byte> record, std::size_t offset, std::size_t count) {
    if (record.size() < offset) return {};
    return {reinterpret_cast<const Element*>(record.data() + offset),
            std::min(count, (record.size() - offset) / sizeof(Element))};
}

/// The members of a record that come before such an array. Those that its bytes do not reach are zero.
template <class Record>
Record head_of(std::span<const std::byte> record) {
    Record head{};
    std::copy_n(record.begin(), std::min(record.size(), sizeof head), reinterpret_cast<std::byte*>(&head));
    return head;
}

} // namespace com::zentravox::audio
