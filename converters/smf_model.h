#pragma once
// An Smf built from a handler's calls, and an Smf played back into a handler.

#include "smf.h"

namespace tonalis::conv {

class SmfBuilder : public SmfHandler {
public:
    void header(std::uint16_t format, std::uint16_t division, std::size_t tracks) override;
    void startTrack() override;
    void event(const Event& e, std::span<const std::uint8_t> payload) override;
    void finish(std::size_t tracks) override;

    Smf& smf() { return smf_; }

private:
    Smf smf_;
};

void replay(const Smf& smf, SmfHandler& out);

} // namespace tonalis::conv
