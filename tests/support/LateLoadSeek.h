#pragma once

#include <gst/gst.h>

#include <atomic>
#include <cstring>

// Holds up the thread that loads a file into the media framework, right after the framework has set the
// stream going and before it seeks to the start, so that the stream is linked by the time that seek comes.
// On a busy machine that happens by itself now and then; here it happens on the next load. The moment is
// found through GStreamer's own state messages, read by a log function while this object lives.
class LateLoadSeek {
public:
    explicit LateLoadSeek(unsigned holdMs = 300) : holdMs_(holdMs), loader_(g_thread_self()) {
        gst_init(nullptr, nullptr);
        gst_debug_remove_log_function(gst_debug_log_default);
        gst_debug_add_log_function(&LateLoadSeek::OnMessage, this, nullptr);
        gst_debug_set_threshold_for_name("GST_STATES", GST_LEVEL_DEBUG);
    }
    ~LateLoadSeek() {
        gst_debug_unset_threshold_for_name("GST_STATES");
        gst_debug_remove_log_function(&LateLoadSeek::OnMessage);
        gst_debug_add_log_function(gst_debug_log_default, nullptr, nullptr);
    }
    LateLoadSeek(const LateLoadSeek&) = delete;
    LateLoadSeek& operator=(const LateLoadSeek&) = delete;

    // Whether the load was held up (otherwise the framework's messages have changed and nothing was tried).
    bool heldUp() const { return heldUp_; }

private:
    static void OnMessage(GstDebugCategory* category, GstDebugLevel, const gchar*, const gchar*, gint,
                          GObject*, GstDebugMessage* message, gpointer self) {
        auto* late = static_cast<LateLoadSeek*>(self);
        if (late->heldUp_ || g_thread_self() != late->loader_) return;
        if (std::strcmp(gst_debug_category_get_name(category), "GST_STATES") != 0) return;
        // The file's decoder has started its streaming thread and goes on to the paused state by itself.
        const gchar* text = gst_debug_message_get(message);
        if (!text || !std::strstr(text, "changing state asynchronously to PAUSED") ||
            !std::strstr(text, "uridecoder"))
            return;
        late->heldUp_ = true;
        g_usleep(gulong(late->holdMs_) * 1000);
    }

    unsigned holdMs_;
    GThread* loader_;
    std::atomic<bool> heldUp_{false};
};
