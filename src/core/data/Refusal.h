#pragma once
#include <QString>
#include <optional>

// What a check answers when the input cannot be taken: the message to show and the name of the
// field to put the cursor in (empty: the cursor stays). A check returns std::optional<Refusal>;
// the window shows it with refuse(), mapping the name to a box or a grid column.
struct Refusal {
    QString message;
    QString focus;
};

using Check = std::optional<Refusal>;

// What a check that also works something out answers: the value when the input passes, else the
// refusal (and a default value).
template <class T> struct Checked {
    T value{};
    Check refusal;
    bool passed() const { return !refusal.has_value(); }
};
