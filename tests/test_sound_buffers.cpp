#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sound/SoundEngine.h"
#include "support/MemoryAudioOutput.h"
#include "support/ScriptedRandom.h"

namespace {

// What every prepared buffer must contain, taken from the straightforward synthesis (one sine
// and one exponential of the C library per partial and sample). A faster synthesis may move a
// sample by a float rounding step at most; anything beyond is a different sound.
struct Fingerprint {
    const char* sound;
    int variant;
    double sum;
    double energy;
    float atOneThird;
    float atTwoThirds;
};

// In the engine's order of preparation: clicks, mechanical, melody notes, then the pitched
// sounds with their four variants each, lowest pitch first.
const Fingerprint expected[] = {
    {"click", 0, 0.660543329538, 11.3911455241, 0.0186928008f, -0.000597276143f},
    {"click", 1, 0.648236472197, 11.2815727213, 0.00173058361f, -0.000474179746f},
    {"click", 2, 0.600596267978, 10.9152616392, -0.00893599633f, 0.000339638907f},
    {"click", 3, 0.555356268167, 11.4352985515, 0.0174621399f, 0.000685390027f},
    {"mechanical", 0, 20.5847858172, 43.4350479992, 0.0300995186f, 0.00973976776f},
    {"mechanical", 1, 23.5657537675, 49.3758398343, 0.0866701528f, -0.00529726548f},
    {"mechanical", 2, 20.6398531449, 47.6815679956, 0.00233252393f, 6.06683097e-05f},
    {"mechanical", 3, 7.31428353043, 41.332959139, -0.0845336169f, 0.00535641285f},
    {"melody", 0, 0.323002455878, 132.937678487, 0.020065425f, 0.0071525448f},
    {"melody", 1, 0.895707699649, 132.905753361, -0.00494418619f, 0.00298135984f},
    {"melody", 2, 0.595570386686, 132.74250628, -0.0416379273f, -0.0126623055f},
    {"melody", 3, -0.133988967325, 132.706422726, 0.0125979912f, -0.00725495443f},
    {"melody", 4, -0.429108261648, 132.830848055, -0.0437290892f, 0.0115830619f},
    {"melody", 5, 0.178741484209, 132.841643384, 0.0376392715f, 0.0119630722f},
    {"melody", 6, 0.135838477762, 132.775444824, 0.0160378106f, 0.00579791935f},
    {"melody", 7, -0.0872908928388, 132.781033393, -0.0607220046f, -0.00888128486f},
    {"melody", 8, 0.0985404633515, 132.820262989, -0.0381462462f, -0.0120627359f},
    {"melody", 9, -0.0334714998045, 132.779972281, 0.0489592627f, -0.00922241434f},
    {"melody", 10, 0.0855783306469, 132.810243028, 0.0587040447f, 0.011103007f},
    {"bubble", 0, 9.28782250016, 123.413039783, -0.109536245f, -0.0448073223f},
    {"bubble", 1, 9.2458324061, 123.954300476, -0.139158189f, 0.0974879265f},
    {"bubble", 2, 8.48962362532, 122.294964531, 0.234370872f, 0.0179413129f},
    {"bubble", 3, 8.30383630616, 123.485320375, -0.0699013919f, -0.102432467f},
    {"wood", 0, 25.5332268137, 151.670664853, 0.0630541518f, -0.0317429304f},
    {"wood", 1, 26.912655751, 153.961390412, -0.0197694264f, -0.00641818997f},
    {"wood", 2, 25.2024319112, 154.583045132, -0.0489355661f, 0.030355623f},
    {"wood", 3, 24.2241618754, 154.490921163, 0.150768057f, 0.0195354801f},
    {"marble", 0, 2.46001476553, 108.477846768, -0.104010716f, 0.0460392311f},
    {"marble", 1, 2.68851879059, 109.217522688, -0.106330149f, 0.0102241812f},
    {"marble", 2, 3.10494923514, 108.265344663, 0.0663396567f, -0.0347193889f},
    {"marble", 3, 2.88893510063, 108.566405591, -0.110019602f, -0.0332058966f},
    {"spring", 0, -4.64602525211, 279.601265367, -0.14134188f, -0.0171356257f},
    {"spring", 1, -5.47785766932, 279.644394746, -0.0102417329f, -0.0698323548f},
    {"spring", 2, -6.97090478912, 279.712411095, -0.227013156f, -0.106949091f},
    {"spring", 3, -4.29965882237, 279.742166838, -0.0794174373f, -0.0882975981f},
    {"firefly", 0, 0.381616876271, 329.55077219, 0.0326884985f, -0.111483097f},
    {"firefly", 1, 0.227789906553, 329.566688452, -0.185536325f, -0.0357675254f},
    {"firefly", 2, 0.411623903397, 329.55081385, 0.235509217f, 0.0683925524f},
    {"firefly", 3, 0.57281588528, 329.569546381, -0.137879327f, 0.118513867f},
    {"sparkle", 0, 3.09991485122, 77.3223553326, -0.0371508896f, 0.0267371535f},
    {"sparkle", 1, 2.91491429968, 77.3276789534, -0.0661365539f, 0.0168706346f},
    {"sparkle", 2, 2.7375082618, 77.2371496116, -0.105258204f, 0.0240637232f},
    {"sparkle", 3, 2.58484045855, 77.2559149968, -0.0788976401f, 0.0195764005f},
    {"poyo", 0, 0.342417098847, 232.522674639, 0.267722994f, 0.103318207f},
    {"poyo", 1, 2.05361056515, 232.452112788, 0.289496362f, 0.0855712593f},
    {"poyo", 2, -2.21882359966, 232.66527311, 0.306526542f, -0.171326205f},
    {"poyo", 3, -1.11691321753, 232.528244917, 0.318534464f, 0.05059072f},
    {"crit", 0, 45.1031123712, 73.0599057902, -0.134009719f, -0.00550036598f},
    {"crit", 1, 35.022329999, 73.7601320077, -0.0446128324f, -0.0214859191f},
    {"crit", 2, 32.492652002, 72.0210896291, 0.0823131055f, 0.0307246279f},
    {"crit", 3, 41.2538009689, 73.2706485757, 0.124795727f, -0.0155595355f},
    {"loot", 0, 0.115150790151, 174.824282622, -0.0649520606f, 0.165192991f},
    {"loot", 1, 0.17240000602, 176.632083274, 0.491069704f, 0.0585787036f},
    {"loot", 2, -0.280124129286, 177.98525831, 0.21978879f, -0.139643803f},
    {"loot", 3, 0.18941325064, 178.320102677, -0.177132666f, -0.081268765f},
    {"bell", 0, 1.71084307436, 144.662444091, 0.0406511463f, -0.0379195847f},
    {"bell", 1, 1.54811385032, 144.662211841, 0.129167333f, -0.0437783599f},
    {"bell", 2, 1.48967718556, 144.66238777, 0.174313024f, -0.0134804603f},
    {"bell", 3, 1.45781441995, 144.661905504, 0.178410158f, 0.0351932794f},
    {"chirp", 0, -0.0471927147382, 141.145709913, -0.074573569f, -0.096616134f},
    {"chirp", 1, -0.0276780107033, 141.142862843, 0.0500441529f, -0.0807709992f},
    {"chirp", 2, 0.0190535080474, 141.141921434, -0.0149321314f, -0.0630904809f},
    {"chirp", 3, -0.0215708020514, 141.144140534, -0.0233375207f, -0.0439763479f},
};

// Plays every buffer once and keeps what the engine scheduled: the clicks and mechanical
// variants through the scripted random pick, the others through the key position.
std::vector<AudioBuffer> preparedBuffers() {
    ScriptedRandom random;
    auto memory = std::make_unique<MemoryAudioOutput>();
    MemoryAudioOutput* output = memory.get();
    SoundEngine engine(std::move(memory), random);
    std::vector<AudioBuffer> buffers;
    const auto take = [&](SoundStyle style, double position) {
        engine.play(style, position, 1.0);
        buffers.push_back(output->scheduled.back().buffer);
    };
    for (SoundStyle style : {SoundStyle::click, SoundStyle::mechanical}) {
        for (int k = 0; k < 4; ++k) {
            random.queue({k / 3.0});
            take(style, 0.5);
        }
    }
    for (int note = 0; note < 11; ++note) {
        take(SoundStyle::scale, note / 10.0);
    }
    for (SoundStyle style : SoundStyles::allCases) {
        if (static_cast<int>(style) < static_cast<int>(SoundStyle::bubble)) {
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            take(style, k / 3.0);
        }
    }
    return buffers;
}

}  // namespace

TEST(SoundBuffers, EveryPreparedBufferKeepsItsSamples) {
    const std::vector<AudioBuffer> buffers = preparedBuffers();
    ASSERT_EQ(buffers.size(), std::size(expected));
    for (std::size_t b = 0; b < buffers.size(); ++b) {
        const Fingerprint& want = expected[b];
        const std::vector<float>& samples = *buffers[b];
        SCOPED_TRACE(testing::Message() << want.sound << " variant " << want.variant);
        double sum = 0.0;
        double energy = 0.0;
        for (float value : samples) {
            sum += value;
            energy += double(value) * value;
        }
        // One float step on a loud sample moves either figure by about 1e-7.
        EXPECT_NEAR(sum, want.sum, 1e-6);
        EXPECT_NEAR(energy, want.energy, 1e-6);
        EXPECT_FLOAT_EQ(samples[samples.size() / 3], want.atOneThird);
        EXPECT_FLOAT_EQ(samples[2 * (samples.size() / 3)], want.atTwoThirds);
    }
}
