#pragma once
// Attract mode: the program plays itself. Each entry's key script (from the
// catalogue, see attract_script.h) is played into the program by the
// key-script player on its host's time line, entry after entry, cycle after
// cycle. A real key or click stops it: the keys that bring the program back
// to its menu are played instead, and from then on the host is the user's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/attract_script.h"
#include "hosts/script/script_player.h"
#include "machine/host.h"

namespace kaleidra {

struct AttractSettings {
    AttractOrder order = AttractOrder::Random;
    Adapter adapter = Adapter::Vga;
    std::uint32_t seed = 0;
    int cycles = 0;  // then the run ends with status 0; 0: for ever
    // A real key or click stops it; a screensaver's framework stops it instead.
    bool userStops = true;
    AttractPace pace;
};

class AttractHost : public ForwardingHost {
public:
    AttractHost(Host& host, AttractSettings settings);

    void pollEvents(EventSink& sink) override;
    void waitEvents(double deadline, WaitKind kind, EventSink& sink) override;

    // Still playing by itself (not yet stopped by the user).
    bool attracting() const { return state_ == State::Playing; }

private:
    enum class State { Playing, Returning, Over };
    class UserWatch;

    void startStep(std::size_t index, EventSink& sink);
    // Moves on to the next step, entry or cycle once the step is played;
    // false when nothing is left to play.
    bool advance(EventSink& sink);
    void returnToMenu(EventSink& sink);
    void afterInner(bool userCame, EventSink& sink);

    AttractSettings settings_;
    AttractCycles cycles_;
    std::vector<const CatalogueEntry*> cycle_;
    std::size_t entryIndex_ = 0;
    int cyclesPlayed_ = 0;
    std::vector<AttractStep> steps_;
    std::size_t stepIndex_ = 0;
    std::unique_ptr<ScriptPlayer> player_;
    State state_ = State::Playing;
    bool exhausted_ = false;  // every step of the plan played
};

}  // namespace kaleidra
