#pragma once

// Whether the system asks programs to save power (the "power-saver" profile). The overlay then
// halves its frame rate. Readers may be asked at every start of an animation, so keep it cheap.
class PowerSaver {
  public:
    virtual ~PowerSaver() = default;
    virtual bool isPowerSaverEnabled() const = 0;
};

// Where nothing is known: never in power-saver mode.
class NoPowerSaver final : public PowerSaver {
  public:
    bool isPowerSaverEnabled() const override { return false; }
    static NoPowerSaver& instance() {
        static NoPowerSaver none;
        return none;
    }
};
