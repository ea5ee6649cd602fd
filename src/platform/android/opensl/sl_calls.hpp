#pragma once

#include <SLES/OpenSLES.h>
#include <SLES/OpenSLES_Android.h>
#include <android/log.h>

#include <type_traits>

#include "base/c_handle.hpp"

namespace com::zentravox::audio::opensl {

inline constexpr const char* log_tag = "OpenSL ES";

inline void log(int priority, const char* text) {
    __android_log_write(priority, log_tag, text);
}

/// Logs the text of a call that has failed.
inline bool succeeded(SLresult result, const char* failure, int priority = ANDROID_LOG_ERROR) {
    if (result != SL_RESULT_SUCCESS) log(priority, failure);
    return result == SL_RESULT_SUCCESS;
}

/// Owns an object. Its interfaces end with it.
class Object {
public:
    explicit operator bool() const { return m_object != nullptr; }
    SLObjectItf get() const { return m_object.get(); }

    /// Takes what the function stores through its argument.
    SLresult create(const auto& function) {
        SLObjectItf made = nullptr;
        const SLresult result = function(&made);
        if (result == SL_RESULT_SUCCESS) m_object.reset(made);
        return result;
    }

    SLresult realize() const { return (*get())->Realize(get(), SL_BOOLEAN_FALSE); }

    template <class Table>
    SLresult get_interface(SLInterfaceID id, const Table* const*& interface) const {
        return (*get())->GetInterface(get(), id, &interface);
    }

    /// No callback of the object runs after this.
    void reset() { m_object.reset(); }

    struct Farewell {
        const char* before;
        const char* after;
        const char* if_absent;
    };

    void destroy(const Farewell& texts) {
        if (!m_object) return log(ANDROID_LOG_ERROR, texts.if_absent);
        log(ANDROID_LOG_DEBUG, texts.before);
        reset();
        log(ANDROID_LOG_DEBUG, texts.after);
    }

private:
    static void release(SLObjectItf object) { (*object)->Destroy(object); }

    C_Handle<std::remove_pointer_t<SLObjectItf>, release> m_object;
};

} // namespace com::zentravox::audio::opensl
