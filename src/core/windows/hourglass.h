#pragma once

namespace chronodex::core {

// Shows the hourglass for its lifetime; the normal cursor comes back however the scope ends.
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace chronodex::core
