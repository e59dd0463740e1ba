// The end movie: the agent and the two green men wave goodbye, the green men
// go up into the saucer in its beam of light, the saucer pulls its legs in,
// lifts off and flies away into the night while the agent waves on; then
// "KONEC".
#include "movies.h"

#include <cmath>
#include <numbers>

namespace az::movie {
namespace {

// The movie is laid out in the 249 x 113 pixels of its player and drawn
// three times as large, so that it stays sharp on screens of scale 2 and 3;
// at scale 1 the player draws it smaller.
constexpr int kWidth = 249;
constexpr int kHeight = 113;
constexpr int kZoom = 3;
constexpr double kLength = 7.0;

constexpr double kSaucerScale = 0.74;
constexpr double kGroundX = 142, kGroundY = 47;  // the saucer's middle while it stands
constexpr double kBoard = 0.8;                   // the green men go to the saucer
constexpr double kBeamUp = 1.3, kAboard = 1.8;   // and rise in its beam
constexpr double kLegsIn = 1.9, kLegsUp = 2.4;   // legs fold between these times
constexpr double kAway = 3.4;                    // gone in the sky
constexpr double kKonec = 3.6;                   // the last word comes up, and stays
constexpr double kGoneX = 204, kGoneY = 12;

// The farewell party: the agent in front at the left, the green men on
// either side of the saucer (soles at these points, sizes as scales of
// their pictures), each 80 pixels tall or more.
constexpr double kAgentX = 24, kAgentY = 112, kAgentScale = 0.28;
constexpr double kHelmetX = 74, kHelmetY = 104, kHelmetScale = 0.4;
constexpr double kWalkerX = 216, kWalkerY = 104, kWalkerScale = 0.35;
constexpr double kBeamX = kGroundX, kBeamTop = kGroundY + 16 * kSaucerScale;  // under the belly
constexpr double kBeamFoot = kGroundY + 72 * kSaucerScale - 4;                // on the road

struct Point {
    double x, y;
};

// Where the saucer's middle is, and how big it is, at time t.
Point position(double t, double& scale) {
    scale = kSaucerScale;
    Point p{kGroundX, kGroundY};
    p.y -= 9.0 * smooth(t, kLegsIn, kLegsUp);  // rising on its engine
    if (t > kLegsUp) {
        const double u = clamp01((t - kLegsUp) / (kAway - kLegsUp));
        const double e = u * u;  // speeding up
        p.x = lerp(p.x, kGoneX, e);
        p.y = lerp(p.y, kGoneY, std::pow(u, 1.4));
        scale = lerp(kSaucerScale, 0.04, std::pow(u, 0.8));
    }
    return p;
}

class Outro : public Movie {
public:
    explicit Outro(Pieces& pieces) : pieces_(pieces), site_(kWidth * kZoom, kHeight * kZoom) {
        cairo_scale(site_.cr(), kZoom, kZoom);
        pieces_["outro-site"].drawPlain(site_.cr());
    }

    MovieInfo info() const override { return {kWidth * kZoom, kHeight * kZoom, 15, kLength}; }

    void draw(cairo_t* cr, double t) override {
        site_.paint(cr);
        cairo_scale(cr, kZoom, kZoom);
        dust(cr, t);
        beam(cr, t);
        greenMen(cr, t);
        saucer(cr, t);
        agent(cr, t);
        ping(cr, t);
        konec(cr, t);
    }

    void sound(Sound& out, const score::Score& music, const std::string& soundfont) override {
        out.playScore(music, soundfont, 0.0, 0.6);
        // Idling engine, then the climb: the warble rises and fades with distance.
        out.hum(
            kBoard, kAway - 0.2 - kBoard,
            [](double u) { return u < 0.25 ? 260.0 : lerp(260, 1100, std::pow((u - 0.25) / 0.75, 1.5)); },
            [](double u) { return lerp(0.5, 0.8, smooth(u, 0.45, 1.0)); },
            [](double u) { return 0.12 * smooth(u, 0.0, 0.1) * (u < 0.3 ? 0.6 : 1.0) * (1.0 - smooth(u, 0.7, 1.0)); });
        out.whoosh(
            kLegsUp - 0.3, kAway - kLegsUp + 0.3, [](double u) { return lerp(400, 2400, u); },
            [](double u) { return lerp(0.5, 0.85, u); }, [](double u) { return 0.5 * std::sin(u * std::numbers::pi); });
    }

private:
    void saucer(cairo_t* cr, double t) {
        if (t > kAway + 0.05) return;
        double scale = 0;
        const Point p = position(t, scale);
        // Sparkle trail once airborne.
        for (int k = 10; k >= 1 && t > kLegsUp; --k) {
            const double back = t - k * 0.05;
            if (back < kLegsUp) continue;
            double s = 0;
            const Point q = position(back, s);
            Place spark{q.x, q.y + 10 * s};
            spark.scale(s * (1.0 - k / 11.0) * 1.4);
            spark.angle = back * 6 + k;
            spark.alpha = 1.0 - k / 11.0;
            pieces_["spark"].draw(cr, spark);
        }
        // Engine glow under the belly.
        const double glow = smooth(t, kLegsIn - 0.3, kLegsIn + 0.2);
        if (glow > 0) {
            cairo_save(cr);
            cairo_translate(cr, p.x, p.y + 24 * scale);
            cairo_scale(cr, 1.0, 0.45);
            const double r = scale * (26 + 4 * std::sin(t * 40));
            cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, r);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.6, 0.95 * glow);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.75, 0.2, 0);
            cairo_set_source(cr, g);
            cairo_arc(cr, 0, 0, r, 0, 2 * std::numbers::pi);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            cairo_restore(cr);
        }
        // The legs fold up into the belly.
        const double legs = 1.0 - smooth(t, kLegsIn, kLegsUp);
        if (legs > 0.02) {
            Place place{p.x, p.y + (58 - 46) * scale};
            place.scaleX = scale * (0.7 + 0.3 * legs);
            place.scaleY = scale * legs;
            place.anchorY = 0;
            pieces_["legs"].draw(cr, place);
        }
        Place body{p.x, p.y};
        body.scale(scale);
        body.anchorY = 46.0 / 76.0;
        body.angle = -0.28 * smooth(t, kLegsUp, kLegsUp + 0.6) + 0.05 * std::sin(t * 5) * (t > kLegsIn);
        pieces_["saucer"].draw(cr, body);
        // Its lamps blink in turn while it stands.
        if (t < kLegsUp) {
            const int lit = int(t * 8) % 5;
            const double lampX[] = {18, 40, 70, 100, 122};
            const double lampY[] = {53, 57, 59, 57, 53};
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_arc(cr, p.x + (lampX[lit] - 70) * scale, p.y + (lampY[lit] - 46) * scale, 2.2 * scale * 2, 0,
                      2 * std::numbers::pi);
            cairo_fill(cr);
        }
    }

    // A hand waving: a swing to and fro, `phase` apart for each one.
    static double wave(double t, double phase) { return 0.35 * std::sin(t * 9.0 + phase); }

    // One green man on his way into the saucer: to the foot of the beam,
    // then up the beam, smaller and fainter, into the belly.
    static Place boarding(double t, double x, double y, double scale) {
        const double walk = smooth(t, kBoard, kBeamUp);
        const double rise = smooth(t, kBeamUp, kAboard);
        Place p{lerp(x, kBeamX + (x < kBeamX ? -10 : 10), walk), lerp(y, kBeamTop + 10, rise)};
        p.scale(scale * (1.0 - 0.7 * rise));
        p.alpha = 1.0 - smooth(t, kAboard - 0.25, kAboard);
        return p;
    }

    void greenMen(cairo_t* cr, double t) {
        if (t >= kAboard) return;
        // The helmeted one hops along; his spring arm waves till he goes.
        Place helmet = boarding(t, kHelmetX, kHelmetY, kHelmetScale);
        const double hop = t > kBoard && t < kBeamUp ? std::abs(std::sin((t - kBoard) * 12.0)) : 0;
        helmet.y -= 5.0 * hop;
        helmet.anchorX = 0.403;
        helmet.anchorY = 0.963;
        pieces_["greenman-helmet"].draw(cr, helmet);
        Place arm = helmet;
        const double s = helmet.scaleX;
        arm.x += (104 - 80) * s;
        arm.y += (350 - 470) * s;
        arm.anchorX = 0.582;
        arm.anchorY = 0.413;
        arm.angle = t < kBeamUp ? wave(t, 0.0) : 0.0;
        pieces_["greenman-helmet-arm"].draw(cr, arm);

        // The other rolls over on his wheels, waving from his cabin.
        Place walker = boarding(t, kWalkerX, kWalkerY, kWalkerScale);
        walker.y -= 1.4 * std::abs(std::sin(t * 7.0)) * (t < kBeamUp);
        walker.anchorY = 0.957;
        const double w = walker.scaleX;
        Place hand{walker.x + (612 - 568) * w, walker.y + (294 - 467) * w};
        hand.scale(1.6 * w);
        hand.anchorY = 0.95;
        hand.alpha = walker.alpha;
        hand.angle = 0.3 + (t < kBeamUp ? wave(t, 1.7) : 0.0);
        pieces_["greenman-arm"].draw(cr, hand);
        pieces_["greenman-walker"].draw(cr, walker);
    }

    // The saucer's beam that takes the green men up.
    void beam(cairo_t* cr, double t) {
        const double on = smooth(t, kBoard + 0.2, kBeamUp) * (1.0 - smooth(t, kAboard, kLegsIn + 0.1));
        if (on <= 0) return;
        cairo_save(cr);
        cairo_move_to(cr, kBeamX - 10, kBeamTop);
        cairo_line_to(cr, kBeamX + 10, kBeamTop);
        cairo_line_to(cr, kBeamX + 32, kBeamFoot);
        cairo_line_to(cr, kBeamX - 32, kBeamFoot);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, kBeamTop, 0, kBeamFoot);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.97, 0.7, 0.75 * on);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.45, 0.25 * on);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }

    // The agent in front, waving the whole time until the last word.
    void agent(cairo_t* cr, double t) {
        Place body{kAgentX, kAgentY};
        body.scale(kAgentScale);
        body.anchorY = 1.0;
        pieces_["farewell-agent"].draw(cr, body);
        Place arm{kAgentX + (104 - 77.5) * kAgentScale, kAgentY + (126 - 340) * kAgentScale};
        arm.scale(kAgentScale);
        arm.anchorX = 0.671;
        arm.anchorY = 0.371;
        arm.angle = t < kKonec ? wave(t, 0.9) : 0.0;
        pieces_["farewell-arm"].draw(cr, arm);
    }

    void dust(cairo_t* cr, double t) {
        const double u = clamp01((t - kLegsIn) / 1.6);
        if (u <= 0 || u >= 1) return;
        for (int side = -1; side <= 1; side += 2) {
            for (int i = 0; i < 3; ++i) {
                Place puff{kGroundX + side * (44 + u * 50 + i * 16), kBeamFoot - i * 4 - u * 8};
                puff.scale(0.38 + 0.38 * u);
                puff.alpha = (1.0 - u) * 0.9;
                puff.scaleX = side * (0.38 + 0.38 * u);
                pieces_["smoke"].draw(cr, puff);
            }
        }
    }

    void ping(cairo_t* cr, double t) {
        const double g = std::sin(clamp01((t - kAway + 0.1) / 0.6) * std::numbers::pi);
        if (g <= 0) return;
        Place spark{kGoneX, kGoneY};
        spark.scale(1.5 * g);
        spark.angle = t * 4;
        pieces_["spark"].draw(cr, spark);
    }

    void konec(cairo_t* cr, double t) {
        const double start = kKonec;
        const double dim = smooth(t, start - 0.3, start + 0.4);
        if (dim <= 0) return;
        cairo_set_source_rgba(cr, 0.08, 0.05, 0.22, 0.35 * dim);
        cairo_paint(cr);
        if (t < start) return;
        Place place{kWidth / 2.0, 58};
        place.scale(0.9 * popIn((t - start) / 1.2));
        pieces_["konec"].draw(cr, place);
    }

    Pieces& pieces_;
    Layer site_;
};

}  // namespace

std::unique_ptr<Movie> makeOutro(Pieces& pieces) { return std::make_unique<Outro>(pieces); }

}  // namespace az::movie
