/*
 * Turns a free-form note name into a drum sound by reducing it to plain words and testing these in
 * a fixed order. identifyDrum sends the name through plainName, then through the phrase table,
 * which settles on one word for an idea, and last through identify, where the first test that
 * matches decides. The order of the phrases and of the tests is therefore part of the result. The
 * instrument and articulation words that identify hands out are also the keys used by
 * nearestArticulations and describeSound, so a word renamed in one place has to be renamed in the
 * others.
 */
#include "drum_vocabulary.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace tonalis::kits {

namespace {

// Phrases replaced, in this order, in the plain name surrounded by blanks: the words people
// use become one word per idea.
constexpr std::array<std::pair<const char*, const char*>, 62> kPhrases = {{
    {" hi hat ", " hihat "},
    {" high hat ", " hihat "},
    {" hh ", " hihat "},
    {" hat ", " hihat "},
    {" hats ", " hihat "},
    {" bass drum ", " kick "},
    {" bassdrum ", " kick "},
    {" kick drum ", " kick "},
    {" kickdrum ", " kick "},
    {" bd ", " kick "},
    {" kik ", " kick "},
    {" sd ", " snare "},
    {" snr ", " snare "},
    {" side stick ", " sidestick "},
    {" cross stick ", " sidestick "},
    {" crossstick ", " sidestick "},
    {" x stick ", " sidestick "},
    {" xstick ", " sidestick "},
    {" rim shot ", " rimshot "},
    {" rim click ", " rimclick "},
    {" half open ", " halfopen "},
    {" semi open ", " halfopen "},
    {" 1 2 open ", " halfopen "},
    {" half ", " halfopen "},
    {" cow bell ", " cowbell "},
    {" hand clap ", " clap "},
    {" handclap ", " clap "},
    {" claps ", " clap "},
    {" tamb ", " tambourine "},
    {" chinese ", " china "},
    {" cup ", " bell "},
    {" ft ", " floor tom "},
    {" floortom ", " floor tom "},
    {" rack tom ", " tom "},
    {" toms ", " tom "},
    {" tomtom ", " tom "},
    {" crsh ", " crash "},
    {" rd ", " ride "},
    {" hi ", " high "},
    {" hiq ", " highq "},
    {" high q ", " highq "},
    {" lo ", " low "},
    {" centre ", " center "},
    {" op ", " open "},
    {" cl ", " closed "},
    {" muted ", " mute "},
    {" wood block ", " woodblock "},
    {" jingle bell ", " jinglebell "},
    {" jingle bells ", " jinglebell "},
    {" bell tree ", " belltree "},
    {" square click ", " squareclick "},
    {" metronome click ", " metronome click "},
    {" timbales ", " timbale "},
    {" bongos ", " bongo "},
    {" congas ", " conga "},
    {" maraca ", " maracas "},
    {" clave ", " claves "},
    {" castanet ", " castanets "},
    {" stick ", " sticks "},
    {" shakers ", " shaker "},
    {" tambourines ", " tambourine "},
    {" foot ", " pedal "},
}};

// A name made ready for whole-word tests. The blank at either end lets the first and last word be
// found like the ones between, and the blanks around the searched word keep "bell" from matching
// inside " cowbell ".
struct Words {
    std::string text; // " w1 w2 ... " with one blank between words

    bool has(std::string_view word) const {
        return text.find(" " + std::string(word) + " ") != std::string::npos;
    }
    bool any(std::initializer_list<std::string_view> words) const {
        return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return has(w); });
    }
};

// Later phrases see what earlier ones wrote, so their order counts. "Hi Q" becomes "high q" by one
// entry and "highq" by a later one; "half open" has to be joined before the entry for "half"
// alone, or it would end as "halfopen open".
Words wordsOf(std::string_view name) {
    Words w{" " + plainName(name) + " "};
    for (const auto& [from, to] : kPhrases) {
        // The search resumes one character after the last hit because an entry may put back the
        // very text it found, as the one for "metronome click" does. Resuming at the hit itself
        // would loop forever.
        for (std::size_t at = w.text.find(from); at != std::string::npos;
             at = w.text.find(from, at + 1))
            w.text.replace(at, std::string_view(from).size(), to);
    }
    return w;
}

// The last number written in the name, 0 when there is none.
int numberOf(const Words& w) {
    // The phrases have been replaced by now, so "Hi-Hat 1/2 Open" reads "hihat halfopen" and gives
    // 0, while "Crash 2" gives 2.
    int number = 0;
    std::size_t i = 0;
    while (i < w.text.size()) {
        // The text starts with a blank, so a digit cannot stand at index 0 and i - 1 stays inside
        // the text.
        if (w.text[i] >= '0' && w.text[i] <= '9' && w.text[i - 1] == ' ') {
            int value = 0;
            std::size_t j = i;
            // Stopping once value has reached 1000 rules out overflow. 1234 is still accepted, but
            // in 12345 the loop ends before the 5, which is no blank, and the number is ignored.
            while (j < w.text.size() && w.text[j] >= '0' && w.text[j] <= '9' && value < 1000)
                value = value * 10 + (w.text[j++] - '0');
            if (j < w.text.size() && w.text[j] == ' ')
                number = value;
            i = j;
        } else {
            ++i;
        }
    }
    return number;
}

// High or low, for the instruments that come in pairs.
std::string pitchWord(const Words& w, const char* otherwise) {
    if (w.has("high"))
        return "high";
    if (w.has("low"))
        return "low";
    return otherwise;
}

// The muting words are tested first, so a name with both "mute" and "open" counts as muted.
std::string openOrMute(const Words& w, const char* otherwise) {
    if (w.any({"mute", "closed", "stop"}))
        return "mute";
    if (w.has("open"))
        return "open";
    return otherwise;
}

// A number above 0 outranks the words: "Low Tom 2" has height 2, not 4. Without a number, "Hi-Mid
// Tom" gives 2, "Low-Mid Tom" 3 and "Mid Tom" 2.5, between "High Tom" at 1 and "Low Tom" at 4.
double tomHeight(const Words& w, int number) {
    double height = 2.5; // a tom without words sits in the middle
    if (number > 0)
        height = number;
    else if (w.has("mid"))
        height = w.has("high") ? 2 : w.has("low") ? 3 : 2.5;
    else if (w.has("high"))
        height = 1;
    else if (w.has("low"))
        height = 4;
    // The offset sorts floor toms after the toms placed by words: "High Floor Tom" is 11, a plain
    // "Floor Tom" 12.5 and "Low Floor Tom" 14.
    return w.has("floor") ? 10 + height : height;
}

// A name may hold the words of several instruments, and the earlier test claims it. "Hi-Hat
// Splash" has to meet the hi-hat test before the splash cymbal, and "Ride Crash" the ride test
// before the crash. Moving a block changes what such names mean.
std::optional<DrumSound> identify(const Words& w) {
    DrumSound s;
    s.number = numberOf(w);
    // Returns a copy of s as it stands, so the number and, for toms, the height must be set before
    // the call.
    const auto is = [&](const char* instrument, std::string articulation = {}) {
        s.instrument = instrument;
        s.articulation = std::move(articulation);
        return std::optional<DrumSound>(s);
    };
    // Choking outranks the bell here: "Crash Bell Choke" is a choke. The ride has its own tests,
    // in which the bell comes first.
    const auto cymbal = [&](const char* instrument) {
        if (w.any({"choke", "stop", "mute", "grab"}))
            return is(instrument, "choke");
        if (w.has("bell"))
            return is(instrument, "bell");
        return is(instrument);
    };

    if (w.has("cowbell"))
        return is("cowbell");
    if (w.has("jinglebell"))
        return is("jinglebell");
    if (w.has("belltree"))
        return is("belltree");
    if (w.has("metronome"))
        return is("metronome", w.has("bell") ? "bell" : "click");
    // A pedal without a drum beside it belongs to the hi-hat, so "Foot" alone, which has become
    // "pedal", is a hi-hat pedal, while "Kick Pedal" goes on to the kick.
    if (w.has("hihat") || (w.has("pedal") && !w.any({"kick", "snare", "tom"}))) {
        // "Foot Splash" arrives as "pedal splash", so the splash has to be tested before the
        // pedal.
        if (w.has("splash"))
            return is("hihat", "splash");
        if (w.has("pedal"))
            return is("hihat", "pedal");
        if (w.has("halfopen"))
            return is("hihat", "halfopen");
        if (w.any({"open", "loose"}))
            return is("hihat", "open");
        if (w.has("tip"))
            return is("hihat", "tip");
        if (w.any({"edge", "shank"}))
            return is("hihat", "edge");
        // A hi-hat without a telling word is taken as closed.
        return is("hihat", "closed");
    }
    if (w.has("ride")) {
        if (w.has("bell"))
            return is("ride", "bell");
        if (w.any({"edge", "crash"}))
            return is("ride", "edge");
        if (w.any({"choke", "stop", "mute", "grab"}))
            return is("ride", "choke");
        return is("ride", "bow");
    }
    if (w.has("china"))
        return cymbal("china");
    if (w.has("stack"))
        return cymbal("stack");
    if (w.has("splash"))
        return cymbal("splash");
    if (w.has("crash"))
        return cymbal("crash");
    // The Latin and orchestral percussion of General MIDI, before the drum-kit words that
    // their names may hold ("Conga Slap", "Low Timbale").
    if (w.has("bongo"))
        return is("bongo", pitchWord(w, "high"));
    // The low conga has a single articulation, so "low" is tested before the muting words: "Mute
    // Low Conga" gives "low". The others are high congas, and a plain "Conga" is "openhigh".
    if (w.has("conga")) {
        if (w.has("low"))
            return is("conga", "low");
        return is("conga", w.any({"mute", "closed", "slap"}) ? "mutehigh" : "openhigh");
    }
    if (w.has("timbale"))
        return is("timbale", pitchWord(w, "high"));
    if (w.has("agogo"))
        return is("agogo", pitchWord(w, "high"));
    if (w.has("woodblock"))
        return is("woodblock", pitchWord(w, "high"));
    if (w.has("whistle"))
        return is("whistle", w.has("long") ? "long" : "short");
    if (w.has("guiro"))
        return is("guiro", w.has("long") ? "long" : "short");
    if (w.has("cuica"))
        return is("cuica", openOrMute(w, "open"));
    if (w.has("triangle"))
        return is("triangle", openOrMute(w, "open"));
    if (w.has("surdo"))
        return is("surdo", openOrMute(w, "open"));
    // These have no articulations. They come before the snare, so "Snare Clap" is a clap.
    for (const char* one : {"vibraslap", "cabasa", "maracas", "claves", "shaker", "castanets",
                            "highq", "squareclick", "tambourine", "clap"})
        if (w.has(one))
            return is(one);
    if (w.has("scratch"))
        return is("scratch", w.has("pull") ? "pull" : "push");
    // "Floor" is enough to make a tom. Toms come before the snare because "rimshot" alone also
    // leads there: "Tom Rimshot" has to end as a tom's rim.
    if (w.any({"tom", "floor"})) {
        s.height = tomHeight(w, s.number);
        return is("tom", w.any({"rim", "rimshot"}) ? "rim" : "");
    }
    // "rim" is missing from this list on purpose of the match: it picks an articulation once a
    // snare or tom is known, and a name of just "Rim" stays unknown.
    if (w.any({"snare", "sidestick", "rimshot", "rimclick"})) {
        if (w.has("sidestick"))
            return is("snare", "sidestick");
        if (w.has("rimclick"))
            return is("snare", "rimclick");
        if (w.any({"rimshot", "rim"}))
            return is("snare", "rimshot");
        for (const char* articulation : {"flam", "roll", "ghost"})
            if (w.has(articulation))
                return is("snare", articulation);
        return is("snare", "center");
    }
    if (w.has("kick"))
        return is("kick");
    if (w.has("slap"))
        return is("slap");
    // The phrase table has already joined "side stick" and "cross stick" into one word, so what is
    // left as "sticks" is the sticks themselves.
    if (w.has("sticks"))
        return is("sticks");
    return std::nullopt;
}

} // namespace

// Works in one pass, comparing each character with the one before it. Separators become blanks, a
// blank is put between a letter and a digit, and a run of blanks shrinks to one: "Tom--3" and
// "Tom3" both give "tom 3". A name of nothing but punctuation gives an empty string.
std::string plainName(std::string_view name) {
    std::string out;
    char previous = ' ';
    for (const char raw : name) {
        char c = raw >= 'A' && raw <= 'Z' ? static_cast<char>(raw + 32) : raw;
        // Bytes from 0x80 up count as letters, which keeps the UTF-8 characters of other alphabets
        // in one piece. They are not lowered.
        const bool letter = (c >= 'a' && c <= 'z') || (static_cast<unsigned char>(c) >= 0x80);
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit)
            c = ' ';
        const bool previousLetter =
            (previous >= 'a' && previous <= 'z') || static_cast<unsigned char>(previous) >= 0x80;
        const bool previousDigit = previous >= '0' && previous <= '9';
        if ((letter && previousDigit) || (digit && previousLetter))
            out += ' ';
        // Dropping a blank at the start or after another blank keeps the single spacing that the
        // phrase table relies on.
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
        previous = c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// An empty name becomes two blanks, in which no word is found, so the result is none.
std::optional<DrumSound> identifyDrum(std::string_view name) {
    return identify(wordsOf(name));
}

// The pair must match a key exactly, and a pair without an entry, such as any for the kick, gives
// an empty list. An empty string inside a list is a real suggestion: the plain hit. Lists are not
// followed further, so "hihat" with "splash" offers "open", "halfopen" and "pedal" and nothing
// beyond.
std::vector<std::string> nearestArticulations(const std::string& instrument,
                                              const std::string& articulation) {
    static const std::map<std::pair<std::string, std::string>, std::vector<std::string>> chains = {
        {{"snare", "center"}, {"rimshot"}},
        {{"snare", "rimshot"}, {"center"}},
        {{"snare", "sidestick"}, {"rimclick"}},
        {{"snare", "rimclick"}, {"sidestick"}},
        {{"snare", "flam"}, {"center"}},
        {{"snare", "roll"}, {"center"}},
        {{"snare", "ghost"}, {"center"}},
        {{"hihat", "closed"}, {"tip", "edge", "pedal"}},
        {{"hihat", "tip"}, {"closed", "edge"}},
        {{"hihat", "edge"}, {"closed", "tip"}},
        {{"hihat", "halfopen"}, {"open", "closed"}},
        {{"hihat", "open"}, {"halfopen", "closed"}},
        {{"hihat", "pedal"}, {"closed"}},
        {{"hihat", "splash"}, {"open", "halfopen", "pedal"}},
        {{"tom", "rim"}, {""}},
        {{"ride", "bow"}, {"edge"}},
        {{"ride", "bell"}, {"bow"}},
        {{"ride", "edge"}, {"bow"}},
        {{"ride", "choke"}, {"bow"}},
        {{"crash", "choke"}, {""}},
        {{"crash", "bell"}, {""}},
        {{"china", "choke"}, {""}},
        {{"china", "bell"}, {""}},
        {{"splash", "choke"}, {""}},
        {{"splash", "bell"}, {""}},
        {{"stack", "choke"}, {""}},
        {{"stack", "bell"}, {""}},
        {{"conga", "mutehigh"}, {"openhigh"}},
        {{"conga", "openhigh"}, {"mutehigh"}},
        {{"metronome", "bell"}, {"click"}},
    };
    const auto it = chains.find({instrument, articulation});
    return it == chains.end() ? std::vector<std::string>{} : it->second;
}

// The tables hold just the words that read differently from their keys; others are printed as they
// are. "hihat" with "halfopen" gives "hi-hat half-open". The number and height are left out, so
// "Crash 1" and "Crash 2" read the same.
std::string describeSound(const DrumSound& sound) {
    static const std::map<std::string, std::string> instruments = {
        {"hihat", "hi-hat"},           {"highq", "high Q"},       {"squareclick", "square click"},
        {"jinglebell", "jingle bell"}, {"belltree", "bell tree"}, {"woodblock", "wood block"}};
    static const std::map<std::string, std::string> articulations = {
        {"halfopen", "half-open"}, {"sidestick", "side stick"}, {"rimclick", "rim click"},
        {"rimshot", "rim shot"},   {"mutehigh", "mute high"},   {"openhigh", "open high"}};
    const auto it = instruments.find(sound.instrument);
    std::string text = it == instruments.end() ? sound.instrument : it->second;
    if (!sound.articulation.empty()) {
        const auto a = articulations.find(sound.articulation);
        text += " " + (a == articulations.end() ? sound.articulation : a->second);
    }
    return text;
}

} // namespace tonalis::kits
