// SPDX-License-Identifier: MIT
// The live program's HTTP interface, served on an ephemeral port from the test's own session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <regex>
#include <thread>

#include <httplib.h>

#include "bitmap_loading.h"
#include "bitmap_table.h"
#include "face_renderer.h"
#include "gauge_sound_preload.h"
#include "http_server.h"
#include "program_folder.h"
#include "scratch_folder.h"
#include "state_json.h"

using namespace kestrawing::scenario;

using namespace kestrawing::driver;

using namespace kestrawing::render;
using namespace kestrawing::host;

namespace {

namespace fs = std::filesystem;
using namespace kestrawing::live;
using nlohmann::json;

// Built at the first call and kept for the whole run. The tests, the served page files and the
// replay observer share this one set by reference, so it must stay unchanged.
const BitmapSet& bitmaps() {
    static const BitmapSet set = bitmaps_from(beside_program(KESTRAWING_RESOURCE_SCRIPT));
    return set;
}

fs::path temporary(const std::string& name) { return kestrawing::tests::scratch_path("kestrawing_live." + name); }

// The bitmaps as the page reads them from /api/bitmaps.
BitmapSet bitmaps_of_table(const std::string& table) {
    // The table is a plain run of records with no count: id, width and height as 32-bit numbers,
    // then three bytes a pixel. This reader is written out separately so that the test checks the
    // served bytes themselves.
    BitmapSet set;
    const auto u32 = [&](size_t at) {
        uint32_t value = 0;
        // Runs from the highest byte down, since the numbers are stored low byte first: 90 01 00
        // 00 gives 0x190 = 400. The cast to uint8_t keeps bytes from 0x80 up from being
        // sign-extended, and at() throws if the table is cut short.
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(table.at(at + static_cast<size_t>(i)));
        return value;
    };
    // The end of the table is the only end mark, so each pass must advance by exactly one record:
    // 12 bytes of numbers and 3 for each pixel.
    for (size_t at = 0; at < table.size();) {
        const int id = static_cast<int>(u32(at));
        Picture picture(static_cast<int>(u32(at + 4)), static_cast<int>(u32(at + 8)));
        at += 12;
        // The picture is made at its full size first, so its own pixel count decides how many
        // bytes belong to this record.
        for (Colour& colour : picture.pixels) {
            colour = {static_cast<uint8_t>(table.at(at)), static_cast<uint8_t>(table.at(at + 1)),
                      static_cast<uint8_t>(table.at(at + 2))};
            at += 3;
        }
        set.add(id, std::move(picture));
    }
    return set;
}

// A face composed, as the page composes it, from nothing but a gauge's state and the bitmaps.
Picture composed_from_state(const json& gauge, const BitmapSet& bitmaps, bool night) {
    namespace composition = kestrawing::face_composition;
    using composition::Element;
    using composition::Kind;
    // The image returned is a view into the pixels of the set, not a copy, so the set must outlive
    // the composing. An id that the set lacks gives an empty image.
    const auto image = [&](int id) -> composition::Image {
        const Picture* picture = bitmaps.find(id);
        if (!picture) return {};
        return {picture->width, picture->height, reinterpret_cast<const uint8_t*>(picture->pixels.data())};
    };
    const auto number = [](const json& hex) {
        // The state carries ids and colours as hexadecimal strings; base 16 accepts the 0x in
        // front, so "0x1000" gives 4096.
        return static_cast<uint32_t>(std::stoul(hex.get<std::string>(), nullptr, 16));
    };
    std::vector<std::string> texts;
    // Elements keep pointers to the characters of these strings. Room for one string per element
    // means the vector never moves them; without it, growth could leave earlier elements pointing
    // at freed or moved text.
    texts.reserve(gauge["elements"].size());
    std::vector<Element> elements;
    for (const json& entry : gauge["elements"]) {
        const json& names = entry["flag_names"];
        const auto has = [&](const char* flag) { return std::find(names.begin(), names.end(), flag) != names.end(); };
        Element element;
        // Whatever is neither a string nor a moving image is composed as a plain image, which is
        // how "static_image" arrives here.
        element.kind = entry["kind"] == "string"         ? Kind::text
                       : entry["kind"] == "moving_image" ? Kind::moving_image
                                                         : Kind::image;
        element.shown = !has("hidden");
        element.transparent = has("transparent");
        element.self_lit = has("bright");
        element.x = entry["position"][0];
        element.y = entry["position"][1];
        if (element.kind == Kind::text) {
            // The box is x, y, width, height. Its position is already known from "position", so
            // only the last two entries are taken, and only text uses them.
            element.box_width = entry["box"][2];
            element.box_height = entry["box"][3];
            element.text_colour = composition::record_colour(number(entry["text_colour"]));
            element.background = composition::record_colour(number(entry["background_colour"]));
            texts.push_back(entry["text"]);
            // Points into the copy just stored in texts, not into the JSON value; the length is
            // passed separately in bytes.
            element.text = texts.back().data();
            element.text_length = static_cast<int32_t>(texts.back().size());
        } else if (!entry["bitmap"].is_null()) {
            element.image = image(static_cast<int>(number(entry["bitmap"])));
        }
        if (element.kind == Kind::moving_image) {
            // A moving image needs a second bitmap, its window, stored under the picture's id plus
            // a fixed offset. The picture is then placed inside that window by the element's two
            // offsets.
            element.window = image(static_cast<int>(number(entry["bitmap"])) + composition::mask_id_offset);
            element.offset_x = entry["offset"][0];
            element.offset_y = entry["offset"][1];
        }
        elements.push_back(element);
    }
    const composition::Size size =
        composition::face_size(elements.data(), static_cast<int32_t>(elements.size()), {400, 397});
    Picture face(size.width, size.height);
    // Composing writes straight into the pixels of face, so the picture must already have its
    // final size; elements, texts and bitmaps all have to be alive during this call.
    composition::compose({face.width, face.height, reinterpret_cast<uint8_t*>(face.pixels.data())}, elements.data(),
                         static_cast<int32_t>(elements.size()), night);
    return face;
}

const json& gauge_of(const json& state, const std::string& name) {
    // The reference returned points into the state passed in, so that state must outlive its use.
    // An unknown name throws, which fails the test with the name shown instead of comparing
    // against nothing.
    for (const json& gauge : state["gauges"])
        if (gauge["name"] == name) return gauge;
    throw std::out_of_range(name);
}

// A session served as kestrawing-live serves it, paused unless a test runs it.
class LiveHttp : public ::testing::Test {
protected:
    // Runs once, before the first test of this fixture makes its host, so the sound library is
    // loaded by the time any module is.
    static void SetUpTestSuite() { preload_gauge_sound(KESTRAWING_GAUGE_SOUND_PATH); }

    // Each test gets a fresh session with an empty scenario. One that needs another start calls
    // close() and then open() with its own.
    void SetUp() override { open(Scenario{}); }
    void TearDown() override { close(); }

    // Builds the chain from the inside out: the host, the run on it, the session around the run
    // and the server in front. Each takes a reference to the one before, which fixes this order,
    // and the run is started before the session receives it.
    void open(Scenario start, std::optional<fs::path> sounds = std::nullopt) {
        host_ = std::make_unique<SubstituteHost>(KESTRAWING_MODULE_PATH);
        run_ = std::make_unique<LiveRun>(*host_, std::move(start), bitmaps());
        run_->start();
        // The flag starts the session paused, so frames advance only through step() until a test
        // posts to /api/control. That makes frame numbers and times exact.
        session_ = std::make_unique<LiveSession>(*run_, true);
        server_ = std::make_unique<LiveServer>(*session_, page_, sounds);
        // Port 0 lets the system choose a free port, and bind returns the one chosen, so test
        // programs running side by side do not collide.
        port_ = server_->bind("127.0.0.1", 0);
        server_->start();
        // The session's loop gets its own thread, as requests are answered while it runs. The flag
        // it watches is not set anywhere in the tests, so session_->stop() is what ends it.
        loop_ = std::thread([this] { session_->run(never_); });
    }

    // Stops as the program does; returns the sound calls pre-kill made.
    std::vector<SoundCall> close() {
        // With no session there is nothing to stop. This lets TearDown call close() again after a
        // test that has already closed its session.
        if (!session_) return {};
        // The loop has to be told to stop before the join, which would otherwise wait for ever.
        // Only with that thread gone and the server stopped is the run finished, so nothing else
        // is using it then.
        session_->stop();
        loop_.join();
        server_->stop();
        std::vector<SoundCall> last = run_->finish();
        // Released in the reverse of the building order, because each object refers to the one
        // released after it.
        server_.reset();
        session_.reset();
        run_.reset();
        host_.reset();
        return last;
    }

    // Each call makes a new client, so requests from different threads, or from inside a stream's
    // callback, do not share a connection. The read timeout turns a hung server into a failed test
    // after 10 seconds.
    httplib::Client client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(10, 0);
        return client;
    }

    // The answer's status and JSON body.
    std::pair<int, json> post(const std::string& path, const std::string& body) const {
        auto answer = client().Post(path.c_str(), body, "application/json");
        // Status 0 stands for no answer at all, which differs from every HTTP status a test
        // expects.
        if (!answer) return {0, nullptr};
        // The last argument turns parse exceptions off: a body that is not JSON becomes a
        // discarded value, so the status can still be checked.
        return {answer->status, json::parse(answer->body, nullptr, false)};
    }
    std::pair<int, json> get(const std::string& path) const {
        auto answer = client().Get(path.c_str());
        if (!answer) return {0, nullptr};
        return {answer->status, json::parse(answer->body, nullptr, false)};
    }
    // By default asks for calls from index 0, so "sound_calls" holds the past ones; a larger index
    // leaves out those before it. The path without "since" returns none.
    json state(size_t since = 0) const { return get("/api/state?since=" + std::to_string(since)).second; }
    // The assertion returns from this helper only, so a refused batch is reported and the calling
    // test carries on.
    void events(const std::string& body) const { ASSERT_EQ(post("/api/events", body).first, 200) << body; }
    // Returns the number of the frame just run, or -1 when the answer is an object without one.
    // The tests read the state straight afterwards and rely on the frame being complete by then.
    int step() const { return post("/api/step", "{}").second.value("frame", -1); }
    // A 1 into every channel for `frames` frames: 200 sound calls a frame.
    void play_every_channel(int frames) const {
        // One batch holds a write for each of the 200 channels. It is posted again before every
        // frame because a command that has been carried out sets its channel back to 0.
        json writes = json::array();
        for (int channel = 1; channel <= 200; ++channel)
            writes.push_back({{"write", "XMLSND" + std::to_string(channel)}, {"value", 1}});
        for (int frame = 0; frame < frames; ++frame) {
            events(writes.dump());
            step();
        }
    }

    static const json& element(const json& state, const std::string& gauge, int number) {
        // Elements are numbered from 1 here, so element 1 is index 0, and a number outside the
        // list throws. The result refers into the given state and lasts no longer than it.
        for (const json& entry : state["gauges"])
            if (entry["name"] == gauge) return entry["elements"].at(static_cast<size_t>(number - 1));
        throw std::out_of_range(gauge);
    }
    static std::string egt_readout(const json& state) { return element(state, "EDM700_L", 2)["text"]; }

    PageFiles page_{"<html>page</html>", "css", "js", "icon", "wasm", bitmap_table(bitmaps())};
    std::atomic<bool> never_{false};
    // Declared in the order they are built, so that the language's reverse destruction would also
    // take the server first and the host last.
    std::unique_ptr<SubstituteHost> host_;
    std::unique_ptr<LiveRun> run_;
    std::unique_ptr<LiveSession> session_;
    std::unique_ptr<LiveServer> server_;
    // Must be joined before the fixture is destroyed, since destroying a running std::thread ends
    // the program; close() does this.
    std::thread loop_;
    int port_ = 0;
};

// The token is in degrees Rankine: 1859.67 - 459.67 = 1400 degrees Fahrenheit, the figure from
// which the expected readouts follow.
constexpr const char* powered_left_engine = R"([{"set": "power", "value": 1},
    {"set": "egt_rankine.1", "value": 1859.67}, {"set": "cht.1", "value": 310}])";

TEST_F(LiveHttp, EventsApplyAtTheNextFrameAndTheStateShowsThem) {
    const json before = state();
    EXPECT_EQ(before["frame"], 0);
    EXPECT_EQ(before["paused"], true);
    events(powered_left_engine);
    // Taken, not yet applied.
    EXPECT_EQ(state()["tokens"]["power"], 0.0);

    // The queued batch takes effect while this frame is computed, so the state read next already
    // shows both the new tokens and the gauge's reaction to them.
    EXPECT_EQ(step(), 1);
    const json after = state();
    EXPECT_EQ(after["frame"], 1);
    // A frame lasts 1/18 s, and the first one is at that time, not at 0.
    EXPECT_DOUBLE_EQ(after["time"].get<double>(), 1.0 / 18);
    EXPECT_EQ(after["tokens"]["power"], 1.0);
    EXPECT_EQ(after["tokens"]["egt_rankine.1"], 1859.67);
    EXPECT_EQ(element(after, "EDM700_L", 3)["text"], "310");

    events(R"([{"click": "eng1_step"}])");
    step();
    const json stepped = state();
    EXPECT_EQ(egt_readout(stepped), "1386");  // cylinder 1: 1400 x 0.99
    // The record shown is the first element, which covers the whole 400 x 397 face. Its flags 0x83
    // split into 0x80, 0x02 and 0x01, and their names are listed from the lowest bit up.
    const json& record = element(stepped, "EDM700_L", 1);
    EXPECT_EQ(record["kind"], "static_image");
    EXPECT_EQ(record["bitmap"], "0x1000");
    EXPECT_EQ(record["box"], json::parse("[0, 0, 400, 397]"));
    EXPECT_EQ(record["flags"], "0x00000083");
    EXPECT_EQ(record["flag_names"], json::parse(R"(["transparent", "erase", "bilinear"])"));
}

// The part of its box where each element draws now, which picking on the page goes by: a mark's
// window covers its whole column, but its dash shows in a few rows of it or in none.
TEST_F(LiveHttp, EachElementsDrawnPartIsWhereItDrawsNow) {
    // Both engines are given values that put some marks in sight and others out of it, so one
    // state covers drawn, hidden and out-of-window elements.
    events(R"([{"set": "power", "value": 1}, {"set": "egt_rankine.1", "value": 1859.67},
               {"set": "cht.1", "value": 310}, {"set": "cht.2", "value": 450}, {"click": "eng1_step"},
               {"click": "eng2_step"}])");
    step();
    step();
    const json now = state();
    auto drawn = [&](const char* gauge, int number) { return element(now, gauge, number)["drawn"]; };
    // True when the drawn part has some width and all four of its edges lie within the element's
    // box. Rectangles are x, y, width, height, so the far edges have to be summed before they are
    // compared.
    auto inside = [&](const char* gauge, int number) {
        const json box = element(now, gauge, number)["box"], part = drawn(gauge, number);
        return part[2] > 0 && part[0] >= box[0] && part[1] >= box[1] &&
               part[0].get<int>() + part[2].get<int>() <= box[0].get<int>() + box[2].get<int>() &&
               part[1].get<int>() + part[3].get<int>() <= box[1].get<int>() + box[3].get<int>();
    };
    EXPECT_EQ(drawn("EDM700_L", 2), element(now, "EDM700_L", 2)["box"]);  // a readout: its whole box
    EXPECT_TRUE(inside("EDM700_L", 4));                                   // cylinder 1's mark, selected
    EXPECT_EQ(drawn("EDM700_L", 5)[2], 0);                                // cylinder 2's, hidden
    EXPECT_TRUE(inside("EDM700_L", 11));                                  // cylinder 1's bar at 1386
    // Top plus height gives the bar's lower edge, row 226. Rows count downwards, so a lower
    // temperature shows as a larger top, which the next check uses.
    EXPECT_EQ(drawn("EDM700_L", 11)[1].get<int>() + drawn("EDM700_L", 11)[3].get<int>(), 226);  // to its foot
    EXPECT_EQ(drawn("EDM700_L", 12)[1], drawn("EDM700_L", 11)[1].get<int>() + 1);               // 1379 fills a row less
    // The left gauge takes its value from cht.1, 310 x 0.99 = 306.9, and the right one from cht.2,
    // 450 x 0.99 = 445.5. The same element number is therefore empty on one face and visible on
    // the other.
    EXPECT_EQ(drawn("EDM700_L", 18)[2], 0);  // CHT 306.9 puts the dash below the window
    EXPECT_TRUE(inside("EDM700_R", 18));     // CHT 445.5 shows it, a few rows high
    EXPECT_LT(drawn("EDM700_R", 18)[3], 10);
    EXPECT_EQ(now["variables"]["PanelViewActive"], 1.0);
    // Sound channels have their own "XMLSND" array in the state and are kept out of the general
    // variables.
    EXPECT_FALSE(now["variables"].contains("XMLSND1"));
}

// "width 0 for nothing": a moving image whose picture has left its window, or only touches its
// edge, draws nothing and is sent as the empty rectangle at its position, never as a rectangle
// of no width or no height somewhere else. Every offset of every moving image's strip is tried.
TEST_F(LiveHttp, AnElementThatDrawsNothingIsSentAsTheEmptyRectangleAtItsPosition) {
    events(R"([{"set": "power", "value": 1}, {"click": "eng1_step"}, {"click": "eng2_step"}])");
    step();
    step();
    const ElementBoxes boxes(bitmaps());
    int empty = 0, drawn = 0;
    // Reads the run directly rather than over HTTP, as the typed elements are needed. The session
    // is paused and both steps have been answered, so no frame is being computed meanwhile.
    for (const GaugeFrame& gauge : run_->last_frame().gauges) {
        for (const ElementState& shown : gauge.elements) {
            const auto& element = *shown.element;
            // Only moving images have a range of offsets to try; the check also has to precede the
            // cast below, which is valid for this kind alone.
            if (element.kind != kestrawing::module::element_kind::moving_image) continue;
            const auto& moving = reinterpret_cast<const kestrawing::module::MovingImageElement&>(element);
            // Goes from the lowest offset to the highest with both ends included, x and y moving
            // together. Multiplying before dividing keeps the small steps: in a range of 0 to 100,
            // step 2000 gives 50.
            for (int step = 0; step <= 4000; ++step) {
                ElementState tried = shown;
                tried.x = moving.x_min + (moving.x_max - moving.x_min) * step / 4000;
                tried.y = moving.y_min + (moving.y_max - moving.y_min) * step / 4000;
                const auto part = boxes.drawn(tried);
                // A rectangle with either side at zero counts as empty and must then match the one
                // agreed form, whichever side ran out.
                if (part.width > 0 && part.height > 0) {
                    ++drawn;
                    continue;
                }
                ++empty;
                EXPECT_EQ(std::vector<int>({part.x, part.y, part.width, part.height}),
                          std::vector<int>({element.position.x, element.position.y, 0, 0}))
                    << gauge.gauge->name << " at x " << tried.x << ", y " << tried.y;
            }
        }
    }
    // Both counts must be above zero; otherwise the loop could pass without having met an empty
    // element, or without having met a visible one.
    EXPECT_GT(empty, 0);
    EXPECT_GT(drawn, 0);
}

// Needs no session, since the names depend on the flags alone.
TEST(FlagNames, NamedBitsComeFirstThenTheOthersInHexFromTheLowest) {
    struct Case {
        uint32_t flags;
        const char* names;
    };
    // The second value is 0x4 + 0x80 + 0x40000000, each bit with a name. The third is 0x1, which
    // has a name, and 0x8, 0x100 and 0x80000000, which have none and are written out as eight
    // digits.
    const Case cases[] = {
        {0x00000000, "[]"},
        {0x40000084, R"(["bright", "bilinear", "hidden"])"},
        {0x80000109, R"(["transparent", "0x00000008", "0x00000100", "0x80000000"])"},
    };
    for (const Case& c : cases) EXPECT_EQ(flag_names(c.flags), json::parse(c.names)) << std::hex << c.flags;
}

TEST_F(LiveHttp, BadRequestsAreRefusedWithTheirPathAndChangeNothing) {
    struct Case {
        const char* path;
        std::string body;
        int status;
        const char* error;
    };
    // Errors are compared as prefixes, so the JSON parser's own wording after the position is left
    // open. In the first case the text ends after 46 characters, so the fault is at column 47, one
    // past the end. Several batches begin with a valid event, to show that it is dropped along
    // with the bad one.
    const Case cases[] = {
        {"/api/events", R"([{"set": "power", "value": 1}, {"set": "power")", 400, "request:1:47: not valid JSON: "},
        {"/api/events", R"({"set": "power", "value": 1})", 400, "request: /: expected a list of events"},
        {"/api/events", R"([{"set": "power", "value": 1}, {"jump": 3}])", 400,
         "request: /1/jump: unknown field; expected one of set, ramp, click, write, panel_visible, night, capture"},
        {"/api/events", R"([{"set": "power", "value": "on"}])", 400,
         "request: /0/value: expected a number, got \"on\""},
        {"/api/events", R"([{"set": "egt", "value": 1}])", 400, "request: /0/set: expected a simulator token"},
        {"/api/events", R"([{"t": 3, "set": "power", "value": 1}])", 400, "request: /0/t: unknown field"},
        {"/api/events", R"([{"set": "power", "value": 1}, {"click": "eng3_step"}])", 400,
         "request: /1/click: no gauge of the module has a button with the tooltip \"eng3_step\""},
        {"/api/events", R"([{"click": {"gauge": "EDM700_L", "x": 400, "y": 10}}])", 400,
         "request: /0/click/x: expected a pixel from 0 to 399, got 400"},
        {"/api/events", R"([{"click": {"gauge": "EDM700_L", "x": 10, "y": -1}}])", 400,
         "request: /0/click/y: expected a pixel from 0 to 396, got -1"},
        {"/api/events", R"([{"click": {"gauge": "EDM700_X", "x": 1, "y": 1}}])", 400,
         "request: /0/click/gauge: the module has no gauge named \"EDM700_X\""},
        {"/api/events", R"([{"until": 0, "ramp": "power", "from": 0, "to": 1}])", 400,
         "request: /0/until: expected seconds after now, got 0"},
        {"/api/events", R"([{"capture": "a"}, {"capture": "a"}])", 400,
         "request: /1/capture: the capture name \"a\" is used already in this session"},
        {"/api/events", "[" + std::string(70000, ' ') + "]", 413, "request: the body is larger than 65536 bytes"},
        {"/api/control", R"({"speed": 0})", 400, "request: /speed: expected a number from 0.1 to 10, got 0"},
        {"/api/control", R"({"paused": "no"})", 400, "request: /paused: expected true or false, got \"no\""},
        {"/api/control", R"({"pause": true})", 400, "request: /pause: unknown field; expected one of paused, speed"},
        {"/api/control", "[]", 400, "request: /: expected an object"},
        {"/api/control", R"({"speed": 1, "speed": 2})", 400, "request: /speed: "},
        {"/api/nothing", "[]", 404, "no such path: \"/api/nothing\""},
    };
    // Taken before the bad requests and compared after them and one more frame, so a value that
    // had been queued by mistake would show up.
    const json before = state();
    for (const Case& c : cases) {
        const auto [status, body] = post(c.path, c.body);
        EXPECT_EQ(status, c.status) << c.body.substr(0, 80);
        // Stops here if the answer is not an object, because value() on anything else throws and
        // would hide which request failed.
        ASSERT_TRUE(body.is_object()) << c.body.substr(0, 80);
        EXPECT_EQ(body.value("error", "").rfind(c.error, 0), 0u) << body.dump();
    }
    struct Query {
        const char* path;
        int status;
        const char* error;
    };
    // These are read requests, whose parameters come in the path. The index limit is tested from
    // both sides: 16 digits are refused here, and 15 nines are accepted below.
    const Query queries[] = {
        {"/api/state?since=-1", 400, "request: since: expected a call index, 0 or more, got \"-1\""},
        // At most 15 digits: no index read is past what a call count holds.
        {"/api/state?since=1000000000000000", 400, "request: since: expected a call index, 0 or more, got "},
        {"/api/state?since=99999999999999999999", 400, "request: since: expected a call index, 0 or more, got "},
        {"/api/hover?gauge=EDM700_L&x=a&y=3", 400, "request: x: expected a whole number of pixels, got \"a\""},
        {"/api/hover?gauge=EDM700_Q&x=1&y=3", 400, "request: gauge: the module has no gauge named \"EDM700_Q\""},
        {"/api/face/EDM700_L.png", 404, "no such path: \"/api/face/EDM700_L.png\""},
        {"/sounds/SND1.wav", 404, "no such path: \"/sounds/SND1.wav\""},
        {"/../etc/passwd", 404, "no such path: "},
    };
    for (const Query& q : queries) {
        const auto [status, body] = get(q.path);
        EXPECT_EQ(status, q.status) << q.path;
        EXPECT_EQ(body.value("error", "").rfind(q.error, 0), 0u) << body.dump();
    }
    // An index far beyond the calls made is still a valid question, not an error.
    EXPECT_EQ(get("/api/state?since=999999999999999").first, 200);
    // Nothing of any refused batch was kept, and the session runs on.
    EXPECT_EQ(step(), 1);
    const json after = state();
    EXPECT_EQ(after["tokens"], before["tokens"]);
    EXPECT_EQ(after["speed"], 1.0);
    // The saved scenario lists what the session accepted, so an empty list shows that no part of a
    // refused batch was recorded.
    EXPECT_EQ(get("/api/scenario").second["events"], json::array());
}

TEST_F(LiveHttp, ACaptureNameIsTakenOnceInASessionWhateverItsCase) {
    // The start scenario has to be in place before the session exists, so the default session from
    // SetUp is closed first.
    close();
    open(parse_scenario(R"({"name": "start", "events": [{"t": 0, "capture": "Start"}]})", "start.json"));
    // This name counts as used from the moment the batch is accepted: no frame is run before the
    // refusals below.
    events(R"([{"capture": "Shot"}])");
    struct Case {
        const char* body;
        const char* error;
    };
    // The three clashes come from three sources: an earlier request, the start scenario, and
    // another event of the same batch. In each the letters differ only in case.
    const Case refused[] = {
        {R"([{"capture": "shot"}])", "request: /0/capture: the capture name \"shot\" is used already in this session"},
        {R"([{"capture": "START"}])",
         "request: /0/capture: the capture name \"START\" is used already in this session"},
        {R"([{"capture": "b"}, {"capture": "B"}])",
         "request: /1/capture: the capture name \"B\" is used already in this session"},
    };
    for (const Case& c : refused) {
        const auto [status, body] = post("/api/events", c.body);
        EXPECT_EQ(status, 400) << c.body;
        EXPECT_EQ(body.value("error", ""), c.error);
    }
    // The refused batch took none of its names.
    events(R"([{"capture": "b"}])");
    step();
    const json saved = get("/api/scenario").second;
    std::vector<std::string> captures;
    for (const json& event : saved["events"])
        if (event.contains("capture")) captures.push_back(event["capture"]);
    // The names are kept as they were first written; ignoring case applies to the comparison
    // alone.
    EXPECT_EQ(captures, (std::vector<std::string>{"Start", "Shot", "b"}));
    EXPECT_NO_THROW(parse_scenario(saved.dump(), "live_session.json"));  // the bench replays it
}

TEST_F(LiveHttp, SoundCommandsAreAcknowledgedAndTheirCallsLogged) {
    events(R"([{"write": "XMLSND7", "value": 2}])");
    step();
    json now = state();
    // Channels count from 1 and the array from 0, so XMLSND7 is at index 6. It reads 0 again
    // because the command was carried out, here by starting SND7 in a loop.
    EXPECT_EQ(now["XMLSND"][6], 0.0);
    ASSERT_EQ(now["sound_calls"].size(), 1u);
    EXPECT_EQ(now["sound_calls"][0], json::parse(R"({"index": 0, "time": 0.05555555555555555, "call": "GaugePlaySound",
                              "path": "sound\\Kestra\\SND7.wav", "alias": "SND7", "loop": 1})"));

    events(R"([{"write": "XMLSND7", "value": 3}, {"write": "XMLSND8", "value": 7}])");
    step();
    // Asks for calls from index 1 on: the play call at index 0 is left out of the list, yet still
    // counts in the total of 2.
    now = state(1);
    EXPECT_EQ(now["XMLSND"][6], 0.0);
    EXPECT_EQ(now["XMLSND"][7], 7.0);  // no command: left standing
    EXPECT_EQ(now["sound_call_count"], 2);
    ASSERT_EQ(now["sound_calls"].size(), 1u);
    EXPECT_EQ(now["sound_calls"][0]["call"], "GaugeStopSound");
    EXPECT_EQ(now["sound_calls"][0]["index"], 1);
    EXPECT_EQ(now["XMLStopSND"], 0.0);
    // Without "since", the state now and no past calls.
    EXPECT_EQ(get("/api/state").second["sound_calls"], json::array());

    // The calls made while finishing can no longer be read over HTTP, so close() hands them back.
    // TearDown then finds no session and does nothing.
    const std::vector<SoundCall> last = close();
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().operation, SoundOperation::terminate);  // pre-kill ends all sounds
}

TEST_F(LiveHttp, HoverNamesTheButtonUnderThePointer) {
    EXPECT_EQ(get("/api/hover?gauge=EDM700_L&x=313&y=372").second,
              json::parse(R"({"tooltip": "eng1_leanfind", "hand": true})"));
    EXPECT_EQ(get("/api/hover?gauge=EDM700_R&x=61&y=347").second,
              json::parse(R"({"tooltip": "eng2_step", "hand": true})"));
    // A point outside every button is a normal answer with a null tooltip, unlike an unknown
    // gauge, which is refused.
    EXPECT_EQ(get("/api/hover?gauge=EDM700_R&x=200&y=200").second, json::parse(R"({"tooltip": null, "hand": false})"));
}

TEST_F(LiveHttp, FacesComposedFromTheStateAreTheBenchPicturesAndChangeOnlyWhenTheyChange) {
    // "faces" holds a version number for each gauge. It tells a page whether it has to draw again,
    // so it must rise when the picture changes and stand still when it does not.
    const int first = state()["faces"]["EDM700_L"];
    events(powered_left_engine);
    step();
    EXPECT_GT(state()["faces"]["EDM700_L"], first);
    // The readout's held peak settles within a few frames; then nothing changes.
    for (int i = 0; i < 6; ++i) step();
    const json quiet = state();
    step();
    step();
    EXPECT_EQ(state()["faces"], quiet["faces"]);
    const int version = quiet["faces"]["EDM700_L"];

    // The state and the bitmaps served are all the page needs to draw the bench's picture.
    auto table = client().Get("/api/bitmaps");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->get_header_value("Content-Type"), "application/octet-stream");
    const BitmapSet served = bitmaps_of_table(table->body);
    EXPECT_EQ(served.ids(), bitmaps().ids());
    const Picture picture = composed_from_state(gauge_of(quiet, "EDM700_L"), served, false);
    // The host belongs to the session's loop thread, so the evaluation is handed to that thread
    // and its result returned here. The session is still paused, so the elements are those of the
    // quiet state.
    const Picture expected = session_->on_host_thread(
        [&] { return render_face(host_->evaluate_elements(host_->gauge("EDM700_L")), bitmaps(), {}); });
    EXPECT_EQ(picture.width, 400);
    // Compared as a plain bool, so a mismatch does not print every pixel.
    EXPECT_TRUE(picture.pixels == expected.pixels);

    events(R"([{"night": true}])");
    step();
    // Night changes the look of both faces although no reading moved, and each version rises by
    // exactly one.
    EXPECT_EQ(state()["faces"]["EDM700_L"], version + 1);
    EXPECT_EQ(state()["faces"]["EDM700_R"], quiet["faces"]["EDM700_R"].get<int>() + 1);
}

// Frames per second of wall time over `seconds`, the time taken around both reads so that it is
// at least the time between them.
double frame_rate(const std::function<json()>& state, double seconds) {
    const auto began = std::chrono::steady_clock::now();
    // Only the difference between two frame numbers is used, so it does not matter how far the
    // session has already run.
    const int start = state()["frame"];
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const int end = state()["frame"];
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
    return (end - start) / elapsed.count();
}

TEST_F(LiveHttp, ControlPausesRunsAndSetsTheSpeed) {
    auto [status, body] = post("/api/control", R"({"paused": false, "speed": 1})");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, json::parse(R"({"paused": false, "speed": 1.0})"));
    // Against the same session at 1x in the same run, not against the clock: a busy machine slows
    // both alike.
    const auto now = [this] { return state(); };
    const double normal = frame_rate(now, 0.5);
    EXPECT_EQ(post("/api/control", R"({"speed": 4})").second, json::parse(R"({"paused": false, "speed": 4.0})"));
    const double fast = frame_rate(now, 0.5);
    // The ideal ratio is 4. In half a second a run at 1x covers only about 9 frames, so one frame
    // more or less shifts the result noticeably; 2.5 leaves room for that.
    EXPECT_GT(fast, 2.5 * normal) << fast << " frames a second at 4x, " << normal << " at 1x";
    post("/api/control", R"({"paused": true})");
    const int held = state()["frame"];
    // At 4x, 72 frames a second, an unpaused session would gain about 14 frames in this time, so
    // an unchanged number shows the pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(state()["frame"], held);
}

// Not timed: the bounds themselves, each taken and each just past it refused.
TEST_F(LiveHttp, TheSpeedIsTakenFromItsSlowestToItsFastestAndRefusedJustPast) {
    // The speeds are kept as text, so that the exact digits go into the request and the answer can
    // be compared with the same digits parsed.
    for (const char* speed : {"0.1", "10"}) {
        const auto [status, body] = post("/api/control", std::string(R"({"speed": )") + speed + "}");
        EXPECT_EQ(status, 200) << speed;
        EXPECT_EQ(body["speed"], json::parse(speed)) << speed;
    }
    // The refused value is quoted back as the JSON it was sent as: the string keeps its quotes and
    // null is spelled out.
    for (const char* speed : {"0.09999999", "10.00000001", "\"2\"", "null"})
        EXPECT_EQ(post("/api/control", std::string(R"({"speed": )") + speed + "}").second.value("error", ""),
                  std::string("request: /speed: expected a number from 0.1 to 10, got ") + speed);
}

TEST_F(LiveHttp, StepTakesAnEmptyBodyOrAnEmptyObjectAndRefusesAnyOther) {
    EXPECT_EQ(post("/api/step", "").second, json::parse(R"({"frame": 1})"));
    EXPECT_EQ(post("/api/step", " {} ").second, json::parse(R"({"frame": 2})"));
    struct Case {
        std::string body;
        const char* error;
    };
    // Columns count from 1, and an early end is reported one past the last character: "{" fails at
    // column 2. Text after a complete object is refused too, as in "{} x" at column 4. The body
    // with the zero byte needs its length given, because a plain C string would stop before it.
    const Case refused[] = {
        {"{", "request:1:2: not valid JSON: "},
        {"[{}", "request:1:4: not valid JSON: "},
        {"NaN", "request:1:1: not valid JSON: "},
        {R"({"frames": NaN})", "request:1:12: not valid JSON: "},
        {"{} x", "request:1:4: not valid JSON: "},
        {"{}{}", "request:1:3: not valid JSON: "},
        {std::string("{\"a\": \"\xff\xfe\"}"), "request:1:8: not valid JSON: "},
        {std::string("{}\0", 3), "request:1:3: not valid JSON: expected UTF-8 text, found a zero byte"},
        {"[]", "request: /: expected an object, got []"},
        {"3", "request: /: expected an object, got 3"},
        {R"({"frames": 2})", "request: /frames: unknown field; expected none"},
    };
    for (const Case& c : refused) {
        const auto [status, body] = post("/api/step", c.body);
        EXPECT_EQ(status, 400) << c.body;
        EXPECT_EQ(body.value("error", "").rfind(c.error, 0), 0u) << c.body << ": " << body.dump();
    }
    EXPECT_EQ(state()["frame"], 2);  // none of them stepped
}

TEST_F(LiveHttp, MessagesQuoteWhatTheClientSentCutAndEscaped) {
    // Long enough to need cutting, yet under the 65536-byte limit, so the request reaches the
    // field check and is not turned away for its size.
    const std::string long_key(60000, 'k');
    struct Case {
        std::string body;
        std::string error;
    };
    // Quoted text is cut to a fixed length, with the dots placed after the closing quote: of 60000
    // letters, 40 remain. Control characters come back as escapes, so they cannot act on a
    // terminal that shows the message.
    const Case cases[] = {
        {"{\"" + long_key + "\": 1}",
         "request: /\"" + std::string(40, 'k') + "\"...: unknown field; expected one of paused, speed"},
        {R"({"a\u0000b\u001b[31m\u007f": 1})",
         R"(request: /"a\u0000b\u001b[31m\u007f": unknown field; expected one of paused, speed)"},
        {R"({"paused": "\u0000)" + std::string(100, 'p') + "\"}",
         R"(request: /paused: expected true or false, got "\u0000)" + std::string(37, 'p') + "\"..."},
    };
    for (const Case& c : cases) {
        auto answer = client().Post("/api/control", c.body, "application/json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
        // The raw size is checked because the answer must stay short even when the request had
        // 60000 bytes.
        EXPECT_LT(answer->body.size(), 200u);
        EXPECT_EQ(json::parse(answer->body).value("error", ""), c.error);
    }
    // The same for an event's unknown field and a path.
    EXPECT_EQ(post("/api/events", "[{\"" + long_key + "\": 1}]").second.value("error", "").substr(0, 50),
              "request: /0/\"" + std::string(37, 'k'));
    // The slash counts towards the limit of 40, which leaves room for 39 of the 500 letters.
    EXPECT_EQ(get("/" + std::string(500, 'x')).second.value("error", ""),
              "no such path: \"/" + std::string(39, 'x') + "\"...");
}

TEST_F(LiveHttp, TheStateTellsThePageWhatItLaysItselfOutBy) {
    // The whole object is compared, so a field added to or removed from the setup has to be
    // changed here as well.
    EXPECT_EQ(state()["setup"], json::parse(R"({"monitors": [{"gauge": "EDM700_L", "engine": 1},
        {"gauge": "EDM700_R", "engine": 2}], "face": {"width": 400, "height": 397}, "channels": 200,
        "rankine_offset": 459.67, "longest_scenario": 86400.0})"));
}

TEST_F(LiveHttp, TheStreamSendsFramesToEveryPageAndLetsGoOfClosedOnes) {
    // A page reads until it has seen frame `last`, then hangs up; or gives up after a while. It
    // tells `connected` when its first frame came.
    auto receive = [&](int64_t last, std::promise<void>& connected) {
        std::vector<json> frames;
        std::string buffer;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        client().Get("/api/stream", [&](const char* data, size_t length) {
            // The network may deliver part of a message or several at once, so the data is
            // collected first and complete messages are cut out of it.
            buffer.append(data, length);
            // A blank line ends a message. What follows the last one stays in the buffer for the
            // next delivery.
            for (size_t end; (end = buffer.find("\n\n")) != std::string::npos;) {
                const std::string message = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                // Blocks of the stream that carry no data are passed over; the 6 characters
                // removed below are the length of "data: ".
                if (message.rfind("data: ", 0) != 0) continue;
                frames.push_back(json::parse(message.substr(6)));
                // Frames are added one at a time, so the size is 1 just once. That matters,
                // because setting a promise a second time throws.
                if (frames.size() == 1) connected.set_value();
            }
            // Returning false closes the connection, which is how a page hangs up. The time limit
            // is looked at only when data arrives; with a silent server the client's own read
            // timeout ends the request.
            return (frames.empty() || frames.back()["frame"] < last) && std::chrono::steady_clock::now() < give_up;
        });
        return frames;
    };
    std::vector<json> first, second;
    std::promise<void> one_connected, two_connected;
    // The futures are taken before the threads start, so this thread can wait without touching the
    // promises the pages are using.
    std::future<void> connected[] = {one_connected.get_future(), two_connected.get_future()};
    std::thread page_one([&] { first = receive(2, one_connected); });
    std::thread page_two([&] { second = receive(2, two_connected); });
    // Both pages have frame 0 before anything moves on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Both waits share one deadline. Without them a page might connect after the steps and never
    // see frame 0.
    for (const std::future<void>& page : connected) EXPECT_EQ(page.wait_until(deadline), std::future_status::ready);
    events(R"([{"write": "XMLSND2", "value": 1}])");
    step();
    step();
    // Each thread fills its own vector, and the vectors are read only after these joins, so they
    // need no lock.
    page_one.join();
    page_two.join();
    for (const auto* frames : {&first, &second}) {
        // Two frames are the minimum: frame 0, and frame 2 if the page was too slow for the one
        // between.
        ASSERT_GE(frames->size(), 2u);
        EXPECT_EQ(frames->front()["frame"], 0);
        EXPECT_EQ(frames->back()["frame"], 2);
        // A page that reads late skips to the newest frame, but every call reaches it once.
        size_t calls = 0;
        for (size_t i = 0; i < frames->size(); ++i) {
            if (i > 0) {
                EXPECT_GT((*frames)[i]["frame"], (*frames)[i - 1]["frame"]);
            }
            calls += (*frames)[i]["sound_calls"].size();
        }
        EXPECT_EQ(calls, 1u);
    }
    // Both pages hung up; the session serves on.
    EXPECT_EQ(step(), 3);
}

TEST_F(LiveHttp, TheSoundFolderServesOnlyItsNumberedWaveFiles) {
    close();
    const fs::path folder = temporary("sounds");
    fs::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the server is asked for it.
    std::ofstream(folder / "SND12.wav", std::ios::binary) << "RIFF12";
    std::ofstream(folder / "other.wav", std::ios::binary) << "RIFFxx";
    open(Scenario{}, folder);
    auto wave = client().Get("/sounds/SND12.wav");
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->status, 200);
    EXPECT_EQ(wave->body, "RIFF12");
    // In turn: a file that is absent, a number above the 200 channels, a leading zero, a file that
    // exists under another name, an encoded way out of the folder, and a trailing slash.
    for (const char* path : {"/sounds/SND13.wav", "/sounds/SND201.wav", "/sounds/SND012.wav", "/sounds/other.wav",
                             "/sounds/..%2FSND12.wav", "/sounds/SND12.wav/"})
        EXPECT_EQ(client().Get(path)->status, 404) << path;
    EXPECT_EQ(get("/api/state").second["sounds_served"], true);
    fs::remove_all(folder);
}

// One answer, and one stream message, carries at most 1,000 past calls; the next one the rest.
TEST_F(LiveHttp, AnAnswerAndAStreamMessageCarryAtMostAThousandCalls) {
    // Six frames of 200 calls make 1,200, more than one answer may carry.
    play_every_channel(6);
    ASSERT_EQ(state()["sound_call_count"], 1200);
    EXPECT_EQ(state(0)["sound_calls"].size(), 1000u);
    EXPECT_EQ(state(0)["sound_calls"].back()["index"], 999);
    // The second page of the log starts where the first ended: indices 1000 to 1199.
    EXPECT_EQ(state(1000)["sound_calls"].size(), 200u);
    std::vector<size_t> sizes;
    std::string buffer;
    client().Get("/api/stream", [&](const char* data, size_t length) {
        buffer.append(data, length);
        for (size_t end; (end = buffer.find("\n\n")) != std::string::npos;) {
            const std::string message = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            if (message.rfind("data: ", 0) == 0) sizes.push_back(json::parse(message.substr(6))["sound_calls"].size());
        }
        // The session is paused, so a frame is requested from inside the callback to move the
        // stream on; step() uses a connection of its own. No writes were posted for that frame, so
        // the second message holds only the remaining 200 calls.
        if (sizes.size() == 1) step();
        return sizes.size() < 2;
    });
    EXPECT_EQ(sizes, (std::vector<size_t>{1000, 200}));
}

// "the newest 10,000 sound calls (sound_call_count stays the true count)".
TEST_F(LiveHttp, TheLogKeepsTheNewestTenThousandCallsAndCountsThemAll) {
    // 51 frames of 200 calls are 10,200, which is 200 more than the log keeps.
    play_every_channel(51);
    const json oldest = state(0);
    ASSERT_EQ(oldest["sound_call_count"], 10200);
    // Asking from index 0 is not refused after the oldest calls are gone: the answer begins at the
    // first one kept, and indices are not renumbered.
    EXPECT_EQ(oldest["sound_calls"].front()["index"], 200);  // the 200 before it let go
    EXPECT_EQ(state(10199)["sound_calls"].front()["index"], 10199);
    // An index equal to the count means that the page has everything, and the list is empty.
    EXPECT_EQ(state(10200)["sound_calls"], json::array());
}

// "--scenario starts the session from a scenario's events (they apply at their times, and the
// session runs on past its end)".
TEST_F(LiveHttp, AStartScenarioAppliesItsEventsAtTheirTimesAndTheSessionRunsOnPastItsEnd) {
    close();
    open(parse_scenario(R"({"name": "short", "duration": 0.5, "events": [
        {"t": 0.5, "set": "power", "value": 1}, {"t": 0.5, "set": "cht.1", "value": 310}]})",
                        "short.json"));
    while (state()["frame"].get<int>() < 8) step();
    // Frames fall at multiples of 1/18 s, so 8 / 18 = 0.44 is still before the events and 9 / 18
    // is exactly 0.5. An event at a frame's own time belongs to that frame.
    EXPECT_EQ(state()["tokens"]["power"], 0.0);  // frame 8 is at 0.44 s
    step();
    EXPECT_EQ(state()["tokens"]["power"], 1.0);  // frame 9, at 0.5 s
    while (state()["frame"].get<int>() < 36) step();
    const json later = state();
    // Frame 36 is at 2 s, four times the scenario's duration.
    EXPECT_EQ(later["frame"], 36);
    EXPECT_EQ(element(later, "EDM700_L", 3)["text"], "310");
}

// What the bench's replay of a saved session shows at its captures, in the interface's terms.
struct CaptureStates : RunObserver {
    void on_frame(const Frame& frame) override {
        // Only frames with a capture are turned into JSON and pictures; the others are skipped.
        if (frame.captures.empty()) return;
        json gauges = json::array();
        const ElementBoxes boxes(bitmaps());
        for (const GaugeFrame& gauge : frame.gauges) gauges.push_back(gauge_json(gauge, boxes));
        // Every capture of a frame gets the same data. The braces fill Seen by position, so its
        // fields must keep the order frame, gauges, night.
        for (const std::string& name : frame.captures) states[name] = {frame.index, gauges, frame.night};
        // A picture is kept for the left gauge only, under the frame's first capture name. The
        // replay test looks it up by name, so its session puts at most one capture in a frame.
        for (const GaugeFrame& gauge : frame.gauges)
            if (std::string(gauge.gauge->name) == "EDM700_L")
                pictures[frame.captures.front()] = render_face(gauge.elements, bitmaps(), {frame.night});
    }
    void on_finish(double, const std::vector<SoundCall>&) override {}
    struct Seen {
        int64_t frame;
        json gauges;
        bool night;
    };
    std::map<std::string, Seen> states;
    std::map<std::string, Picture> pictures;
};

TEST_F(LiveHttp, ASavedSessionReplaysOnTheBenchToTheSameStatesAtItsCaptures) {
    close();
    // The start mixes events at once, a ramp, a click between frames and one event too late to be
    // reached, so the saved session has to merge these with what is sent live.
    open(parse_scenario(R"({"name": "start", "watch": ["XMLSND4"], "events": [
        {"t": 0, "set": "power", "value": 1},
        {"t": 0, "until": 0.5, "ramp": "egt_rankine.1", "from": 900, "to": 1900},
        {"t": 0.2, "click": "eng2_leanfind"},
        {"t": 5, "set": "cht.1", "value": 400}]})",
                        "start.json"));
    // One batch of events and the number of frames to run after it.
    struct Moment {
        const char* events;
        int frames;
    };
    // The batches run 3, 2, 1, 7 and 1 frames, 14 in all or about 0.78 s. The captures therefore
    // fall on frames 4, 7 and 14, and "ramping" comes one frame after the 0.3 s ramp of engine 2
    // began.
    const Moment session[] = {
        {R"([{"click": "eng1_step"}, {"set": "cht.2", "value": 250}])", 3},
        {R"([{"capture": "first"}, {"write": "XMLSND4", "value": 2}])", 2},
        {R"([{"until": 0.3, "ramp": "egt_rankine.2", "from": 1000, "to": 1700}, {"click": {"gauge": "EDM700_L", "x": 85, "y": 370}}])",
         1},
        {R"([{"capture": "ramping"}, {"night": true}, {"panel_visible": false}])", 7},
        {R"([{"capture": "after"}, {"click": "eng1_leanfind"}, {"write": "XMLSND4", "value": 3}])", 1},
    };
    std::map<std::string, json> live;
    for (const Moment& moment : session) {
        events(moment.events);
        for (int i = 0; i < moment.frames; ++i) {
            step();
            // A batch takes effect in the first frame after it, so that is the frame its capture
            // refers to; the later frames only let time pass.
            if (i != 0) continue;
            const json now = state();
            const json& sent = json::parse(moment.events);
            for (const json& event : sent) {
                if (!event.contains("capture")) continue;
                live[event["capture"]] = now;
            }
        }
    }
    // Fetched while the server is still up; after close() the session and its record are gone.
    const auto [status, saved] = get("/api/scenario");
    ASSERT_EQ(status, 200);
    // Named by the time of saving, so that two saves replay in one command.
    EXPECT_TRUE(std::regex_match(saved["name"].get<std::string>(),
                                 std::regex("live_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}")))
        << saved["name"];
    // The watch list comes from the start scenario and has to survive the saving, although no
    // request mentioned it.
    EXPECT_EQ(saved["watch"], json::parse(R"(["XMLSND4"])"));
    // The start's event at 5 s was not reached.
    for (const json& event : saved["events"]) EXPECT_FALSE(event.contains("set") && event["set"] == "cht.1");
    // Ends the live session and releases its host before the bench loads the module for a run of
    // its own.
    close();

    const fs::path file = temporary("session.json");
    // Written to a real file and read back, so the replay goes through the same reading as a
    // scenario given to the bench. The temporary stream is closed before the next line reads it.
    std::ofstream(file) << saved.dump(2);
    const Scenario replay = read_scenario_file(file.string());
    fs::remove(file);
    SubstituteHost host(KESTRAWING_MODULE_PATH);
    ScenarioDriver driver(host, replay);
    // The scenario is checked against the module before anything runs, so a saved event that the
    // bench rejects shows here.
    driver.check();
    CaptureStates seen;
    driver.run(seen);

    // Exactly the three captures must appear; a lost one would otherwise go unnoticed in the
    // replay's favour.
    ASSERT_EQ(seen.states.size(), 3u);
    for (const auto& [name, state] : live) {
        // Stops before at(), which would throw for a missing name.
        ASSERT_TRUE(seen.states.count(name)) << name;
        const auto& replayed = seen.states.at(name);
        // The frame number has to match as well as the contents, since the same readings a frame
        // early or late would mean that the saved times were off.
        EXPECT_EQ(replayed.frame, state["frame"]) << name;
        EXPECT_EQ(replayed.night, state["night"]) << name;
        EXPECT_EQ(replayed.gauges, state["gauges"]) << name;
        // Two separate paths must meet pixel for pixel: the live JSON composed as a page does it,
        // and the bench's own rendering of the replayed frame.
        EXPECT_TRUE(composed_from_state(gauge_of(state, "EDM700_L"), bitmaps(), state["night"]).pixels ==
                    seen.pictures.at(name).pixels)
            << name;
    }
    // The moments differ from each other, so equal states mean something.
    EXPECT_NE(live["first"]["gauges"], live["after"]["gauges"]);
    EXPECT_NE(live["first"]["gauges"], live["ramping"]["gauges"]);
}

}  // namespace
