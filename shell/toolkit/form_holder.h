#pragma once

#include "form.h"

#include <QPointer>
#include <functional>

namespace toolkit {

// A window that exists once per process, is created on first use (running its load
// steps in its constructor) and is gone once closed, until the next use creates it anew.
template <class Window> class FormHolder {
public:
    explicit FormHolder(std::function<Window*()> create) : create_(std::move(create)) {}
    FormHolder(const FormHolder&) = delete;
    FormHolder& operator=(const FormHolder&) = delete;
    ~FormHolder()
    {
        if (exists())
            delete window_.data();
    }

    Window& get()
    {
        if (!exists()) {
            window_ = create_();
            window_->setAttribute(Qt::WA_DeleteOnClose);
        }
        return *window_;
    }
    bool exists() const { return window_ && !window_->isDestroyed(); }
    Window* ifExists() const { return exists() ? window_.data() : nullptr; }
    // Closes the window through its frame's close handling, if it exists.
    void close()
    {
        if (exists())
            window_->close();
    }

private:
    std::function<Window*()> create_;
    QPointer<Window> window_;
};

} // namespace toolkit
