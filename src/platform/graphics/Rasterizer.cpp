/*
 * Records triangles, points and clears in a list, then replays them into a pixel buffer in
 * horizontal bands shared out over a pool of threads. Recording snaps triangles to a sub-pixel
 * grid and stores them as integer edges plus linear planes for the varyings, so replay solves for
 * the covered columns of a row and shades them in short spans. Draws blend over one another, so a
 * band runs them in recorded order and writes to its own rows alone, which is why pixels need no
 * lock. Execute empties the list, so draws must be added again before the next call. The blending
 * code at the end turns shaded colours or raw texels into target bytes, with vector loops that
 * follow the scalar arithmetic.
 */
#include "platform/graphics/Rasterizer.h"

#include "platform/graphics/Sampler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define PLATFORM_AVX2_PATHS 1
#define PLATFORM_AVX2 __attribute__((target("avx2")))
#endif

namespace platform {

namespace {

// With 256 steps a pixel centre lies at column * 256 + 128, which is where the kSub / 2 terms
// further down come from.
constexpr int64_t kSub = 256;        // sub-pixel steps per pixel
// Moderate overshoot is left to the row and column limits; clipping is for coordinates far enough
// out to strain the edge products. For a far corner at 1920, x may run from -8192 to 10112, about
// 4.7 million sub-pixel steps, whose square still fits easily in 64 bits.
constexpr float kGuard = 8192.0f;    // pixels beyond the target before triangles are clipped
constexpr int kBandRows = 16;        // rows per render task, at most
constexpr int kMinBandRows = 4;
constexpr int kBandsPerThread = 8;   // enough tasks that no thread waits long for the last
// This is also the size of the colour scratch array that a band keeps on its stack, so a span must
// not be longer.
constexpr int kMaxSpan = 256;        // pixels shaded per program call
// Two texture coordinates, four colour channels and four extras; it must agree with the slots that
// Pack writes and Unpack reads.
constexpr int kVaryingCount = 10;
constexpr int kSmallTargetPixels = 64 * 64;  // below this a list runs on the calling thread

// --- render threads --------------------------------------------------------------------------------------

class Workers {
public:
    // The pool is one per process and built on first use, but its threads start later, in
    // EnsureStarted.
    static Workers& Get() {
        static Workers workers;
        return workers;
    }

    // Joining is required here, because destroying a std::thread that is still joinable ends the
    // process.
    ~Workers() { Stop(); }

    // Starts the pool if it is not running. The extra one is the calling thread, which takes tasks
    // in Run as well: three pool threads give a count of 4.
    int count() {
        std::lock_guard<std::mutex> lock(configMutex_);
        EnsureStarted();
        return static_cast<int>(threads_.size()) + 1;
    }

    // Waits for a running job, joins the old threads and leaves the new ones to the next count or
    // Run. Zero or a negative total goes back to the automatic choice.
    void SetCount(int total) {
        std::lock_guard<std::mutex> lock(configMutex_);
        Stop();
        requested_ = total;
        started_ = false;
    }

    // Runs fn(0..tasks-1) on the workers and the calling thread; returns when all are done. The first
    // exception a task raised is raised again here. It waits for the tasks, not for every worker: a worker
    // that wakes only after the others took every task (on a busy machine) finds the job over and sleeps on.
    void Run(int tasks, const std::function<void(int)>& fn) {
        // Held for the whole job, so the thread set cannot change underneath it. The mutex is not
        // recursive: a task must not call Run, count or SetCount itself.
        std::lock_guard<std::mutex> runLock(configMutex_);
        EnsureStarted();
        // On this path an exception leaves at once and the remaining tasks are not run, while the
        // threaded path still runs the others before it raises the error.
        if (threads_.empty() || tasks <= 1) {
            for (int i = 0; i < tasks; ++i) fn(i);
            return;
        }
        {
            // The job is published under the mutex the workers wait on, so one that sees the new
            // generation also sees the matching task count and counters.
            std::lock_guard<std::mutex> lock(mutex_);
            job_ = &fn;
            tasks_ = tasks;
            next_.store(0);
            finished_.store(0);
            joined_ = 0;
            error_ = nullptr;
            ++generation_;
        }
        wake_.notify_all();
        Work(fn);
        std::unique_lock<std::mutex> lock(mutex_);
        // Every task done and no worker still inside the job; then the job is closed to late wakers.
        done_.wait(lock, [&] { return finished_.load() == tasks_ && joined_ == 0; });
        // Cleared under the lock, so a late waker finds no job instead of a pointer to a function
        // whose lifetime may end when Run returns.
        job_ = nullptr;
        if (error_) {
            auto e = error_;
            error_ = nullptr;
            std::rethrow_exception(e);
        }
    }

private:
    // The caller must hold configMutex_. A positive requested count wins, then the environment
    // variable, then the hardware's count; the result is limited to 1 to 16, which also covers a
    // hardware count reported as 0.
    void EnsureStarted() {
        if (started_) return;
        started_ = true;
        int total = requested_;
        if (total <= 0) {
            total = static_cast<int>(std::thread::hardware_concurrency());
            if (const char* env = std::getenv("STORYPLAYER_RENDER_THREADS")) {
                // Text that is not a number gives 0 and is ignored by the test below.
                int n = std::atoi(env);
                if (n > 0) total = n;
            }
        }
        total = std::clamp(total, 1, 16);
        stop_ = false;
        uint64_t current = generation_;  // no job is running while the pool is configured
        // Starts at 1 because the calling thread makes up the total; a total of 1 creates no
        // threads and Run works inline. Passing the current generation keeps a new thread from
        // mistaking an earlier job for a fresh one.
        for (int i = 1; i < total; ++i) threads_.emplace_back([this, current] { Loop(current); });
    }

    // Sets the flag under mutex_, so a worker that has just tested its wait condition cannot miss
    // the wake-up. The flag stays set until EnsureStarted clears it for the next set of threads.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

    // Hands out indices through an atomic counter, so a task goes to one thread and quick threads
    // simply take more. Every thread stops on its first index past the end: 3 tasks shared by 2
    // threads leave next_ at 5.
    void Work(const std::function<void(int)>& fn) {
        for (int i = next_.fetch_add(1); i < tasks_; i = next_.fetch_add(1)) {
            try {
                fn(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!error_) error_ = std::current_exception();
            }
            // Counted after a failure too; otherwise Run would wait forever for a task that threw.
            finished_.fetch_add(1);
        }
    }

    // Sleeps until the generation differs from the last one seen, which filters out spurious
    // wake-ups and keeps a worker from entering the same job twice.
    void Loop(uint64_t seen) {
        for (;;) {
            const std::function<void(int)>* job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                if (stop_) return;
                seen = generation_;
                job = job_;  // none once that job is over
                if (!job) continue;
                // Raised under the same lock that read job_, so Run cannot close the job between
                // the two steps.
                ++joined_;
            }
            Work(*job);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                --joined_;
            }
            // Run tests its condition again on this signal. A worker's last finished task is also
            // covered, since it leaves the job after counting that task.
            done_.notify_one();
        }
    }

    std::mutex configMutex_;  // one list runs at a time; configuration waits for it
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    // Borrowed from the caller of Run and valid only while that call is blocked.
    const std::function<void(int)>* job_ = nullptr;
    int tasks_ = 0;
    std::atomic<int> next_{0};
    std::atomic<int> finished_{0};  // tasks done
    int joined_ = 0;                // workers inside the job
    // Goes up by one per threaded job; guarded by mutex_.
    uint64_t generation_ = 0;
    bool stop_ = false;
    bool started_ = false;
    int requested_ = 0;
    std::exception_ptr error_;
};

// --- geometry ----------------------------------------------------------------------------------------------

int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division truncates toward zero, so a quotient with a remainder and operands of differing
    // sign is one too high: -7 / 2 gives -3 with remainder -1, and the floor is -4.
    int64_t q = a / b, r = a % b;
    return (r != 0 && ((r < 0) != (b < 0))) ? q - 1 : q;
}
// Rounds up by flooring the negated value: for -7 and 2, the floor of 7 / 2 is 3, so the result is
// -3.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The slot order here is shared with Unpack; a change to one needs the same change in the other.
void Pack(const Varyings& v, float* f) {
    f[0] = v.u, f[1] = v.v;
    f[2] = v.color.r, f[3] = v.color.g, f[4] = v.color.b, f[5] = v.color.a;
    f[6] = v.extra.x, f[7] = v.extra.y, f[8] = v.extra.z, f[9] = v.extra.w;
}

// Takes the doubles of the triangle planes as well as the floats of points, and narrows both to
// float.
template <typename T>
Varyings Unpack(const T* f) {
    auto c = [](T x) { return static_cast<float>(x); };
    return {c(f[0]), c(f[1]), {c(f[2]), c(f[3]), c(f[4]), c(f[5])}, {c(f[6]), c(f[7]), c(f[8]), c(f[9])}};
}

// A directed edge in sub-pixel units. A centre (px, py) passes when dx * (py - ya) - dy * (px -
// xa) >= t, where t is 0 if the edge keeps centres lying exactly on it and 1 if it does not.
struct Edge {
    int64_t xa, ya, dx, dy, t;
};

// Ready for rasterizing: row and column limits are inclusive, and a varying at (px, py) is base +
// ddx * (px - x0) + ddy * (py - y0), with positions in pixels.
struct Triangle {
    Edge edges[3];
    int rowMin, rowMax, colMin, colMax;
    double x0, y0;
    double base[kVaryingCount], ddx[kVaryingCount], ddy[kVaryingCount];
};

struct Point {
    int x, y;
    float v[kVaryingCount];
};

// One recorded command. The begin and end pairs are half-open ranges into the list's shared
// triangle and point arrays, and the shared pointer keeps the program alive until the list is
// cleared.
struct Draw {
    std::shared_ptr<const PixelProgram> program;  // none: a clear of the clip rectangle
    ResolvedBlend blend;
    RectInt clip;
    size_t triBegin, triEnd, pointBegin, pointEnd;
    Color32 clearColor;
};

struct ClipVertex {
    float x, y;
    float v[kVaryingCount];
};

// Varyings are interpolated linearly in screen space, the same rule the triangle planes follow, so
// clipping does not bend them.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    ClipVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    for (int i = 0; i < kVaryingCount; ++i) r.v[i] = a.v[i] + (b.v[i] - a.v[i]) * t;
    return r;
}

// Clips a polygon to the half plane where sign * (coord - limit) <= 0, on x (axis 0) or y (axis 1).
void ClipAgainst(std::vector<ClipVertex>& poly, int axis, float limit, float sign) {
    // One Sutherland-Hodgman pass. A convex polygon gains at most one vertex per pass, so a
    // triangle has at most seven after the four sides.
    std::vector<ClipVertex> out;
    // The sign picks the side that stays: with limit -8192 and sign -1, x = -9000 gives 808, which
    // is positive and therefore outside.
    auto inside = [&](const ClipVertex& p) { return sign * ((axis == 0 ? p.x : p.y) - limit) <= 0; };
    for (size_t i = 0; i < poly.size(); ++i) {
        const ClipVertex& a = poly[i];
        const ClipVertex& b = poly[(i + 1) % poly.size()];
        bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            // From the lower-ordered end, so both triangles of a shared edge cut it at the same point.
            bool swap = (a.x > b.x) || (a.x == b.x && a.y > b.y);
            const ClipVertex& p = swap ? b : a;
            const ClipVertex& q = swap ? a : b;
            float pc = axis == 0 ? p.x : p.y, qc = axis == 0 ? q.x : q.y;
            // The ends lie on different sides of the limit, so the divisor is not zero. Cutting at
            // 10000 between 9000 and 13000 gives t = 0.25.
            out.push_back(Lerp(p, q, (limit - pc) / (qc - pc)));
        }
    }
    poly.swap(out);
}

}  // namespace

// --- DrawList ----------------------------------------------------------------------------------------------

struct DrawList::Impl {
    std::vector<Draw> draws;
    std::vector<Triangle> triangles;
    std::vector<Point> points;

    // Snaps the corners to the sub-pixel grid and derives edges, pixel limits and varying planes
    // from the snapped positions. Triangles that are not finite, have no area or cover no pixel
    // centre are dropped.
    void SetupTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
        const ClipVertex* v[3] = {&a, &b, &c};
        int64_t X[3], Y[3];
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(v[i]->x) || !std::isfinite(v[i]->y)) return;
            X[i] = std::llround(static_cast<double>(v[i]->x) * kSub);
            Y[i] = std::llround(static_cast<double>(v[i]->y) * kSub);
        }
        // Twice the signed area in sub-pixel units. The zero test after it also protects the
        // division by det further down.
        int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
        if (area == 0) return;
        // Swapping two corners makes the area positive, so one inside test serves both windings
        // and neither is culled. The vertex pointers are swapped along with the positions, or the
        // varyings would land on the wrong corners.
        if (area < 0) {
            std::swap(X[1], X[2]);
            std::swap(Y[1], Y[2]);
            std::swap(v[1], v[2]);
        }
        Triangle tri;
        for (int i = 0; i < 3; ++i) {
            int j = (i + 1) % 3;
            Edge& e = tri.edges[i];
            e.xa = X[i];
            e.ya = Y[i];
            e.dx = X[j] - X[i];
            e.dy = Y[j] - Y[i];
            // Two triangles with the same winding run along a shared edge in opposite directions,
            // so exactly one owns it. Centres on the seam are then drawn once, with neither a gap
            // nor a double blend.
            bool owned = e.dy < 0 || (e.dy == 0 && e.dx > 0);  // left and bottom edges
            e.t = owned ? 0 : 1;
        }
        int64_t xmin = std::min({X[0], X[1], X[2]}), xmax = std::max({X[0], X[1], X[2]});
        int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
        // Finds the first and last pixels whose centres lie within the extent. An xmin of 640 (2.5
        // pixels) gives column 2, whose centre is exactly there; 641 gives column 3.
        tri.colMin = static_cast<int>(CeilDiv(xmin - kSub / 2, kSub));
        tri.colMax = static_cast<int>(FloorDiv(xmax - kSub / 2, kSub));
        tri.rowMin = static_cast<int>(CeilDiv(ymin - kSub / 2, kSub));
        tri.rowMax = static_cast<int>(FloorDiv(ymax - kSub / 2, kSub));
        // Thin or tiny triangles can fall between pixel centres and then have nothing to draw.
        if (tri.colMin > tri.colMax || tri.rowMin > tri.rowMax) return;

        double x0 = static_cast<double>(X[0]) / kSub, y0 = static_cast<double>(Y[0]) / kSub;
        double ex1 = static_cast<double>(X[1] - X[0]) / kSub, ey1 = static_cast<double>(Y[1] - Y[0]) / kSub;
        double ex2 = static_cast<double>(X[2] - X[0]) / kSub, ey2 = static_cast<double>(Y[2] - Y[0]) / kSub;
        // The same doubled area as above, now in square pixels.
        double det = ex1 * ey2 - ex2 * ey1;
        tri.x0 = x0;
        tri.y0 = y0;
        for (int k = 0; k < kVaryingCount; ++k) {
            double a0 = v[0]->v[k], d1 = v[1]->v[k] - a0, d2 = v[2]->v[k] - a0;
            tri.base[k] = a0;
            // Solves the two corner differences for the slopes by Cramer's rule. For corners
            // (0,0), (4,0), (0,4) with values 0, 1, 0, det is 16, ddx is 4 / 16 = 0.25 and ddy is
            // 0.
            tri.ddx[k] = (d1 * ey2 - d2 * ey1) / det;
            tri.ddy[k] = (d2 * ex1 - d1 * ex2) / det;
        }
        triangles.push_back(tri);
    }

    // Sends a triangle inside the guard band straight to SetupTriangle; one that reaches beyond it
    // is clipped to the band first and may become several.
    void AddTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, int width, int height) {
        ClipVertex cv[3];
        const ScreenVertex* sv[3] = {&a, &b, &c};
        bool outside = false;
        float lo = -kGuard, hx = static_cast<float>(width) + kGuard, hy = static_cast<float>(height) + kGuard;
        for (int i = 0; i < 3; ++i) {
            cv[i].x = sv[i]->x;
            cv[i].y = sv[i]->y;
            Pack(sv[i]->varyings, cv[i].v);
            // Written as a negated range test so that NaN, which fails every comparison, counts as
            // outside and reaches the finite check below.
            if (!(cv[i].x >= lo && cv[i].x <= hx && cv[i].y >= lo && cv[i].y <= hy)) outside = true;
        }
        if (!outside) {
            SetupTriangle(cv[0], cv[1], cv[2]);
            return;
        }
        for (const auto& p : cv)
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        std::vector<ClipVertex> poly(cv, cv + 3);
        ClipAgainst(poly, 0, lo, -1);
        if (!poly.empty()) ClipAgainst(poly, 0, hx, 1);
        if (!poly.empty()) ClipAgainst(poly, 1, lo, -1);
        if (!poly.empty()) ClipAgainst(poly, 1, hy, 1);
        // The clipped polygon is convex, so a fan around its first vertex covers it. With fewer
        // than three vertices left the loop does not run.
        for (size_t i = 2; i < poly.size(); ++i) SetupTriangle(poly[0], poly[i - 1], poly[i]);
    }

    // Columns [first, last] of a row inside the triangle, or false.
    static bool RowSpan(const Triangle& tri, int row, int& first, int& last) {
        // The row's centre line in sub-pixel units: row 3 gives 896.
        int64_t pc = static_cast<int64_t>(row) * kSub + kSub / 2;
        int64_t lo = tri.colMin, hi = tri.colMax;
        for (const Edge& e : tri.edges) {
            // The edge test rearranged for one row: a centre passes when k * (px - xa) >= r.
            int64_t r = e.t - e.dx * (pc - e.ya);
            int64_t k = -e.dy;
            if (k > 0) {
                // A left edge raises the lower limit, rounding up first to a sub-pixel step and
                // then to a pixel centre. A vertical edge at xa = 640 that owns its centres has r
                // = 0, so lo is (640 - 128) / 256 = 2.
                lo = std::max(lo, CeilDiv(CeilDiv(r, k) + e.xa - kSub / 2, kSub));
            } else if (k < 0) {
                // Dividing by a negative k turns the comparison round, so this edge lowers the
                // upper limit. The same vertical edge seen from the neighbour has t = 1 and r = 1,
                // the inner floor gives -1 and hi becomes 1, which leaves column 2 to the other
                // triangle.
                hi = std::min(hi, FloorDiv(FloorDiv(r, k) + e.xa - kSub / 2, kSub));
            } else if (r > 0) {
                // A horizontal edge does not depend on x, so it accepts or rejects the whole row.
                return false;
            }
            if (lo > hi) return false;
        }
        first = static_cast<int>(lo);
        last = static_cast<int>(hi);
        return true;
    }

    // Runs one draw on the inclusive rows of one band. Bands call it at the same time on the same
    // lists, so it must only read them; colors is scratch space for kMaxSpan entries belonging to
    // the caller.
    void RunDraw(const Draw& d, const RasterTarget& target, int bandFirst, int bandLast, Color* colors) const {
        int rowFirst = std::max(bandFirst, d.clip.y), rowLast = std::min(bandLast, d.clip.y + d.clip.height - 1);
        int clipFirst = d.clip.x, clipLast = d.clip.x + d.clip.width - 1;
        if (rowFirst > rowLast || clipFirst > clipLast) return;
        // Rows are taken to be tightly packed at four bytes per pixel.
        const size_t stride = static_cast<size_t>(target.width) * 4;
        // A clear overwrites its rectangle without blending, and memcpy avoids any demand on the
        // alignment of the pixel buffer.
        if (!d.program) {
            uint32_t value;
            std::memcpy(&value, &d.clearColor, 4);
            for (int row = rowFirst; row <= rowLast; ++row) {
                uint8_t* p = target.pixels + static_cast<size_t>(row) * stride + static_cast<size_t>(clipFirst) * 4;
                std::vector<uint32_t>::size_type n = static_cast<size_t>(clipLast - clipFirst + 1);
                for (size_t i = 0; i < n; ++i) std::memcpy(p + i * 4, &value, 4);
            }
            return;
        }
        for (size_t ti = d.triBegin; ti < d.triEnd; ++ti) {
            const Triangle& tri = triangles[ti];
            int r0 = std::max(rowFirst, tri.rowMin), r1 = std::min(rowLast, tri.rowMax);
            if (r0 > r1 || tri.colMax < clipFirst || tri.colMin > clipLast) continue;
            PixelSpan span;
            span.ddx = Unpack(tri.ddx);
            span.ddy = Unpack(tri.ddy);
            for (int row = r0; row <= r1; ++row) {
                int first, last;
                if (!RowSpan(tri, row, first, last)) continue;
                // The clip may leave last below first, in which case the span loop does not run.
                first = std::max(first, clipFirst);
                last = std::min(last, clipLast);
                uint8_t* rowPixels = target.pixels + static_cast<size_t>(row) * stride;
                // Long rows are shaded in pieces; 600 pixels become 256, 256 and 88.
                for (int x = first; x <= last; x += kMaxSpan) {
                    int count = std::min(kMaxSpan, last - x + 1);
                    double px = x + 0.5 - tri.x0, py = row + 0.5 - tri.y0;
                    double start[kVaryingCount];
                    // Evaluated from the plane for every piece, in double, instead of carried on
                    // from the previous one. Rounding errors do not build up along a row, and a
                    // band gets the same values wherever the cut between bands falls.
                    for (int k = 0; k < kVaryingCount; ++k) start[k] = tri.base[k] + tri.ddx[k] * px + tri.ddy[k] * py;
                    span.x = x;
                    span.y = row;
                    span.count = count;
                    span.start = Unpack(start);
                    uint8_t* pixels = rowPixels + static_cast<size_t>(x) * 4;
                    // The program is first offered the chance to write the pixels itself; when it
                    // returns false the span takes the general route through colors and BlendSpan.
                    if (!d.program->ShadeAndBlend(span, d.blend, pixels)) {
                        d.program->Shade(span, colors);
                        BlendSpan(pixels, colors, count, d.blend);
                    }
                }
            }
        }
        for (size_t pi = d.pointBegin; pi < d.pointEnd; ++pi) {
            const Point& p = points[pi];
            // Points were recorded without clipping, so this is the test that keeps them inside
            // both the clip rectangle and the band.
            if (p.y < rowFirst || p.y > rowLast || p.x < clipFirst || p.x > clipLast) continue;
            PixelSpan span;
            span.x = p.x;
            span.y = p.y;
            span.count = 1;
            span.start = Unpack(p.v);
            // A point is a single pixel, so its varyings have no slope.
            span.ddx = span.ddy = Unpack(std::array<float, kVaryingCount>{}.data());
            d.program->Shade(span, colors);
            BlendSpan(target.pixels + static_cast<size_t>(p.y) * stride + static_cast<size_t>(p.x) * 4, colors, 1, d.blend);
        }
    }
};

DrawList::DrawList() : impl_(std::make_unique<Impl>()) {}
DrawList::~DrawList() = default;

// Appends to the shared arrays and records one draw for the new range. A missing program or an
// empty clip rectangle adds nothing.
void DrawList::AddTriangles(std::shared_ptr<const PixelProgram> program, const ResolvedBlend& blend, RectInt clip,
                            std::span<const ScreenVertex> vertices, std::span<const uint32_t> indices) {
    if (!program || clip.width <= 0 || clip.height <= 0) return;
    Draw d{std::move(program), blend, clip, impl_->triangles.size(), 0, impl_->points.size(), impl_->points.size(), {}};
    // The guard band is measured from the clip rectangle's far corner, which lies inside the target.
    int w = clip.x + clip.width, h = clip.y + clip.height;
    // Leftover indices that do not fill a triangle are ignored: 7 indices give 2 triangles.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A bad index drops its own triangle and leaves the rest of the draw intact.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        impl_->AddTriangle(vertices[a], vertices[b], vertices[c], w, h);
    }
    d.triEnd = impl_->triangles.size();
    // A draw whose triangles were all dropped is not recorded, so empty() still tells whether
    // there is work.
    if (d.triEnd > d.triBegin) impl_->draws.push_back(std::move(d));
}

void DrawList::AddPoints(std::shared_ptr<const PixelProgram> program, const ResolvedBlend& blend, RectInt clip,
                         std::span<const ScreenVertex> vertices, std::span<const uint32_t> indices) {
    if (!program || clip.width <= 0 || clip.height <= 0) return;
    Draw d{std::move(program), blend, clip, impl_->triangles.size(), impl_->triangles.size(), impl_->points.size(), 0, {}};
    for (uint32_t i : indices) {
        if (i >= vertices.size()) continue;
        const ScreenVertex& v = vertices[i];
        // Negated so that NaN is dropped too; the limit keeps the conversion to int below within
        // range.
        if (!(std::fabs(v.x) < 1e8f) || !(std::fabs(v.y) < 1e8f)) continue;
        Point p;
        // Floor, not truncation: x = -0.5 must become column -1, since truncating would bring it
        // into column 0.
        p.x = static_cast<int>(std::floor(v.x));
        p.y = static_cast<int>(std::floor(v.y));
        Pack(v.varyings, p.v);
        impl_->points.push_back(p);
    }
    d.pointEnd = impl_->points.size();
    if (d.pointEnd > d.pointBegin) impl_->draws.push_back(std::move(d));
}

// Clears are queued like other draws and so keep their place between them; the null program is
// what marks them.
void DrawList::AddClear(RectInt rect, Color32 color) {
    if (rect.width <= 0 || rect.height <= 0) return;
    Draw d{nullptr, {}, rect, impl_->triangles.size(), impl_->triangles.size(), impl_->points.size(),
           impl_->points.size(), color};
    impl_->draws.push_back(std::move(d));
}

bool DrawList::empty() const { return impl_->draws.empty(); }
size_t DrawList::drawCount() const { return impl_->draws.size(); }

// The three arrays must be emptied together, because draws hold positions in the other two.
void DrawList::Clear() {
    impl_->draws.clear();
    impl_->triangles.clear();
    impl_->points.clear();
}

// Consumes the list on every path, including an unusable target and an exception from a task.
void DrawList::Execute(const RasterTarget& target) {
    if (impl_->draws.empty() || !target.pixels || target.width <= 0 || target.height <= 0) {
        Clear();
        return;
    }
    RasterTarget clipped = target;
    for (auto& d : impl_->draws) {
        // Clip rectangles never reach outside the target.
        int x0 = std::max(d.clip.x, 0), y0 = std::max(d.clip.y, 0);
        // A clip from x = -5 with width 20 on a target 10 wide becomes x = 0, width 10. Clips are
        // rewritten before any band starts, since the bands then read them concurrently.
        int x1 = std::min(d.clip.x + d.clip.width, target.width), y1 = std::min(d.clip.y + d.clip.height, target.height);
        d.clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    // Smaller targets are cut finer, so every thread still gets several bands to take in turn. The cut
    // changes nothing in the pixels: each band runs every draw on its own rows.
    const bool threaded = static_cast<int64_t>(target.width) * target.height > kSmallTargetPixels;
    // The pool is not asked on small targets, so they do not start its threads.
    const int threads = threaded ? Workers::Get().count() : 1;
    // With 8 threads, 1080 rows give 1080 / 64 = 16 rows per band and 68 bands, while 200 rows
    // give 3, raised to 4, and 50 bands.
    const int rows = std::clamp(target.height / (threads * kBandsPerThread), kMinBandRows, kBandRows);
    int bands = (target.height + rows - 1) / rows;
    const Impl& impl = *impl_;
    auto band = [&](int b) {
        // Lives on the stack of the running thread, so bands do not share scratch space.
        Color colors[kMaxSpan];
        // Both ends are inclusive and the last band may be shorter: with 1080 rows in bands of 16,
        // band 67 covers rows 1072 to 1079.
        int first = b * rows, last = std::min(target.height, first + rows) - 1;
        for (const Draw& d : impl.draws) impl.RunDraw(d, clipped, first, last, colors);
    };
    try {
        if (!threaded) {
            for (int b = 0; b < bands; ++b) band(b);
        } else {
            Workers::Get().Run(bands, band);
        }
    } catch (...) {
        Clear();
        throw;
    }
    Clear();
}

// The setting applies to the whole process, not to one list.
void DrawList::SetThreadCount(int count) { Workers::Get().SetCount(count); }
int DrawList::ThreadCount() { return Workers::Get().count(); }

// --- blending ----------------------------------------------------------------------------------------------

namespace {

unsigned TintFixed(float f) {  // 8.8 fixed point, limited to 255.0
    // NaN fails this comparison as well and becomes 0. A factor of 1.0 turns into 256 and 0.5 into
    // 128.
    if (!(f > 0.0f)) return 0;
    return f >= 255.0f ? 65280u : static_cast<unsigned>(f * 256.0f + 0.5f);
}
// Rounded product of a byte and an 8.8 factor: 200 with 128 gives 25728 >> 8 = 100. A factor of
// 256 returns the channel unchanged.
unsigned TintMul(unsigned channel, unsigned fixed) { return std::min(255u, (channel * fixed + 128) >> 8); }

#if defined(__SSE2__)
#if defined(PLATFORM_AVX2_PATHS)
// The 256-bit function is compiled whatever processor will run it, so this test must come before
// any call to it. The answer is kept after the first query.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// StraightOverPairs four pixels to a register where the processor has 256-bit integer vectors: the same
// arithmetic lane for lane. Returns the pixels done (a multiple of 4).
PLATFORM_AVX2 int StraightOverQuads(uint8_t* dst, const uint8_t* texels, int n, unsigned tr, unsigned tg, unsigned tb,
                                    unsigned ta) {
    const __m256i tint = _mm256_setr_epi16(
        static_cast<short>(tr), static_cast<short>(tg), static_cast<short>(tb), static_cast<short>(ta),
        static_cast<short>(tr), static_cast<short>(tg), static_cast<short>(tb), static_cast<short>(ta),
        static_cast<short>(tr), static_cast<short>(tg), static_cast<short>(tb), static_cast<short>(ta),
        static_cast<short>(tr), static_cast<short>(tg), static_cast<short>(tb), static_cast<short>(ta));
    const __m256i round = _mm256_set1_epi16(128), c255 = _mm256_set1_epi16(255);
    const __m256i colour = _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0);
    const __m256i opaque = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i * 4)));
        // The largest value is 255 * 256 + 128 = 65408, just within an unsigned 16-bit lane; this
        // is why factors above 256 must not come here.
        t = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t, tint), round), 8);
        // Copies the alpha lane of each pixel over all four of its lanes.
        __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t, 0xFF), 0xFF);
        // Putting 255 in the source alpha lane makes the common formula yield a + d * (1 - a)
        // there, instead of a * a.
        __m256i src = _mm256_or_si256(_mm256_and_si256(t, colour), opaque);
        __m256i d = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 4)));
        __m256i x = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(src, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(c255, a))), round);
        // Finishes the rounded division by 255 of Div255; the 128 was already added. The sum
        // before it is at most 65153, so no lane overflows.
        x = _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
        // The halves are split and packed as 128-bit registers because the 256-bit pack works
        // within each half and would leave the pixels out of order.
        __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), bytes);
    }
    return i;
}
#endif

int StraightOverPairsNarrow(uint8_t* dst, const uint8_t* texels, int n, unsigned tr, unsigned tg, unsigned tb,
                            unsigned ta);

// Straight alpha over the target for texels tinted by 8.8 fixed-point factors of at most 256 (1.0), so
// every product fits a 16-bit lane: the scalar path's arithmetic several pixels to a register. Pixels
// without coverage come out unchanged, as the scalar path leaves them. Returns the pixels done (all but
// an odd last one).
int StraightOverPairs(uint8_t* dst, const uint8_t* texels, int n, unsigned tr, unsigned tg, unsigned tb,
                      unsigned ta) {
    int i = 0;
#if defined(PLATFORM_AVX2_PATHS)
    // The wide loop takes whole groups of four and the narrow one the remaining pairs. For n = 7
    // they do 4 and 2, the function returns 6 and the caller's scalar loop does the last pixel.
    if (n >= 4 && HasAvx2()) i = StraightOverQuads(dst, texels, n, tr, tg, tb, ta);
    dst += i * 4;
    texels += i * 4;
    n -= i;
#endif
    return i + StraightOverPairsNarrow(dst, texels, n, tr, tg, tb, ta);
}

// Two pixels to a 128-bit register. Returns the pixels done (a multiple of 2).
int StraightOverPairsNarrow(uint8_t* dst, const uint8_t* texels, int n, unsigned tr, unsigned tg, unsigned tb,
                            unsigned ta) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint = _mm_setr_epi16(static_cast<short>(tr), static_cast<short>(tg), static_cast<short>(tb),
                                        static_cast<short>(ta), static_cast<short>(tr), static_cast<short>(tg),
                                        static_cast<short>(tb), static_cast<short>(ta));
    const __m128i round = _mm_set1_epi16(128), c255 = _mm_set1_epi16(255);
    const __m128i colour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i opaque = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        // Loads exactly eight bytes, two pixels, and widens them to 16 bits by interleaving with
        // zero, so nothing past the second pixel is read.
        __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + i * 4)), zero);
        t = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, tint), round), 8);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
        __m128i src = _mm_or_si128(_mm_and_si128(t, colour), opaque);
        __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i * 4)), zero);
        __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(src, a), _mm_mullo_epi16(d, _mm_sub_epi16(c255, a))),
                                  round);
        x = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i * 4), _mm_packus_epi16(x, x));
    }
    return i;
}

// Additive colour (s·a added to the target, saturating) with alpha accumulating coverage, under the same
// conditions and with the same arithmetic as BlendTintedTexelsAdd's scalar loop.
int AdditivePairs(uint8_t* dst, const uint8_t* texels, int n, unsigned tr, unsigned tg, unsigned tb, unsigned ta) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint = _mm_setr_epi16(static_cast<short>(tr), static_cast<short>(tg), static_cast<short>(tb),
                                        static_cast<short>(ta), static_cast<short>(tr), static_cast<short>(tg),
                                        static_cast<short>(tb), static_cast<short>(ta));
    const __m128i round = _mm_set1_epi16(128), c255 = _mm_set1_epi16(255);
    const __m128i colour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    auto pick = [&](__m128i c, __m128i alpha) {  // colour lanes of c, alpha lanes of alpha
        return _mm_or_si128(_mm_and_si128(colour, c), _mm_andnot_si128(colour, alpha));
    };
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + i * 4)), zero);
        t = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, tint), round), 8);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
        __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i * 4)), zero);
        // Colour: d + s·a/255; alpha: a + d·(255 − a)/255; each quotient rounded as Div255 rounds it.
        __m128i y = _mm_add_epi16(_mm_mullo_epi16(pick(t, d), pick(a, _mm_sub_epi16(c255, a))), round);
        y = _mm_srli_epi16(_mm_add_epi16(y, _mm_srli_epi16(y, 8)), 8);
        // Colour lanes can reach 510 here; the saturating pack on the next line limits them to
        // 255, as Byte does in the scalar loop.
        __m128i x = _mm_add_epi16(pick(d, a), y);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i * 4), _mm_packus_epi16(x, x));
    }
    return i;
}

// Premultiplied texels scaled by an 8.8 factor of at most 256 over the target: BlendScaledPremultipliedOver's
// scalar arithmetic two pixels to a register.
int ScaledPremultipliedPairs(uint8_t* dst, const uint8_t* texels, int n, unsigned factor) {
    const __m128i zero = _mm_setzero_si128(), f = _mm_set1_epi16(static_cast<short>(factor));
    const __m128i round = _mm_set1_epi16(128), c255 = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + i * 4)), zero);
        // Alpha is scaled together with the colour, which keeps the texel premultiplied.
        t = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, f), round), 8);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
        __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i * 4)), zero);
        __m128i y = _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(c255, a)), round);
        y = _mm_srli_epi16(_mm_add_epi16(y, _mm_srli_epi16(y, 8)), 8);
        __m128i x = _mm_add_epi16(t, y);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i * 4), _mm_packus_epi16(x, x));
    }
    return i;
}

#endif

// Exact to the nearest integer for products of two bytes without a division: 25600 becomes 25728,
// then (25728 + 100) >> 8 = 100, against a true 100.39.
unsigned Div255(unsigned x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }  // rounded x / 255
uint8_t Byte(unsigned v) { return static_cast<uint8_t>(v > 255 ? 255 : v); }

}  // namespace

void BlendTintedTexelsAdd(uint8_t* dst, const uint8_t* texels, int count, Color tint) {
    unsigned tr = TintFixed(tint.r), tg = TintFixed(tint.g), tb = TintFixed(tint.b), ta = TintFixed(tint.a);
    // Multiplying by 256 changes nothing, so the flag just saves work and does not alter the
    // result.
    const bool plainTint = tr == 256 && tg == 256 && tb == 256;
    int i = 0;
#if defined(__SSE2__)
    // A tint above 1.0 would overflow the 16-bit lanes, so the scalar loop then takes the whole
    // span; otherwise it is left with at most one pixel.
    if (tr <= 256 && tg <= 256 && tb <= 256 && ta <= 256) i = AdditivePairs(dst, texels, count, tr, tg, tb, ta);
#endif
    for (; i < count; ++i) {
        const uint8_t* t = texels + i * 4;
        uint8_t* d = dst + i * 4;
        unsigned a = TintMul(t[3], ta);
        if (a == 0) continue;  // no coverage: the target stays
        unsigned r = t[0], g = t[1], b = t[2];
        if (!plainTint) r = TintMul(r, tr), g = TintMul(g, tg), b = TintMul(b, tb);
        // Colour only adds up and is cut at 255: 200 plus a full channel at alpha 128 is 328,
        // stored as 255.
        d[0] = Byte(d[0] + Div255(r * a));
        d[1] = Byte(d[1] + Div255(g * a));
        d[2] = Byte(d[2] + Div255(b * a));
        // Alpha builds up as coverage rather than a plain sum: 128 over 128 gives 128 + 64 = 192.
        d[3] = Byte(a + Div255(d[3] * (255 - a)));
    }
}

void BlendScaledPremultipliedOver(uint8_t* dst, const uint8_t* texels, int count, float factor) {
    // A factor above 1.0 acts as 1.0, which also keeps the vector loop's products within 16 bits.
    const unsigned f = std::min(TintFixed(factor), 256u);
    int i = 0;
#if defined(__SSE2__)
    i = ScaledPremultipliedPairs(dst, texels, count, f);
#endif
    for (; i < count; ++i) {
        const uint8_t* t = texels + i * 4;
        uint8_t* d = dst + i * 4;
        unsigned r = TintMul(t[0], f), g = TintMul(t[1], f), b = TintMul(t[2], f), a = TintMul(t[3], f);
        // Testing alpha alone would not do: a premultiplied texel with zero alpha and some colour
        // still adds light to the target.
        if ((r | g | b | a) == 0) continue;  // nothing to add
        unsigned inv = 255 - a;
        d[0] = Byte(r + Div255(d[0] * inv));
        d[1] = Byte(g + Div255(d[1] * inv));
        d[2] = Byte(b + Div255(d[2] * inv));
        d[3] = Byte(a + Div255(d[3] * inv));
    }
}

void BlendTintedTexelsOver(uint8_t* dst, const uint8_t* texels, int count, Color tint) {
    unsigned tr = TintFixed(tint.r), tg = TintFixed(tint.g), tb = TintFixed(tint.b), ta = TintFixed(tint.a);
    const bool plainTint = tr == 256 && tg == 256 && tb == 256;
    int i = 0;
#if defined(__SSE2__)
    if (tr <= 256 && tg <= 256 && tb <= 256 && ta <= 256) i = StraightOverPairs(dst, texels, count, tr, tg, tb, ta);
#endif
    for (; i < count; ++i) {
        const uint8_t* t = texels + i * 4;
        uint8_t* d = dst + i * 4;
        unsigned a = TintMul(t[3], ta);
        if (a == 0) continue;  // no coverage: the target stays
        unsigned r = t[0], g = t[1], b = t[2];
        if (!plainTint) r = TintMul(r, tr), g = TintMul(g, tg), b = TintMul(b, tb);
        // All four channels at once in 16-bit lanes: colour s·a + d·(1 − a), alpha a + d·(1 − a) (as
        // 255·a + d·(255 − a)); every lane stays below 65536 and ends at most 255.
        constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
        // Red sits in the lowest lane, and 255 in the alpha lane has the same purpose as in the
        // vector loops.
        uint64_t src = r | static_cast<uint64_t>(g) << 16 | static_cast<uint64_t>(b) << 32 | 255ull << 48;
        uint64_t x = src * a + SpreadTexel(d) * (255 - a) + 0x0080008000800080ull;
        x = ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
        // Closes the gaps between lanes in two steps, pairs first and then the halves, leaving red
        // in the lowest byte. The copy below therefore relies on little-endian order to put red
        // first in memory.
        x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
        uint32_t packed = static_cast<uint32_t>(x | (x >> 16));
        std::memcpy(d, &packed, 4);
    }
}

namespace {

inline float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN → 0

// For colour, s and d are the channel being blended. For alpha the caller passes the alphas in
// their place, so the colour factors then work on alpha.
inline float Factor(BlendFactor f, float s, float sa, float d, float da, bool alphaChannel) {
    switch (f) {
        case BlendFactor::Zero: return 0.0f;
        case BlendFactor::One: return 1.0f;
        case BlendFactor::DstColor: return d;
        case BlendFactor::SrcColor: return s;
        case BlendFactor::OneMinusDstColor: return 1.0f - d;
        case BlendFactor::SrcAlpha: return sa;
        case BlendFactor::OneMinusSrcColor: return 1.0f - s;
        case BlendFactor::DstAlpha: return da;
        case BlendFactor::OneMinusDstAlpha: return 1.0f - da;
        // Limits the source to the room left in the target's alpha: with sa 0.8 and da 0.5 the
        // factor is 0.5.
        case BlendFactor::SrcAlphaSaturate: return alphaChannel ? 1.0f : std::min(sa, 1.0f - da);
        case BlendFactor::OneMinusSrcAlpha: return 1.0f - sa;
    }
    return 1.0f;
}

// Min and Max ignore the factors. Results may leave the range 0 to 1, and the conversion to bytes
// brings them back.
inline float Combine(BlendOp op, float s, float sf, float d, float df) {
    switch (op) {
        case BlendOp::Add: return s * sf + d * df;
        case BlendOp::Subtract: return s * sf - d * df;
        case BlendOp::ReverseSubtract: return d * df - s * sf;
        case BlendOp::Min: return std::min(s, d);
        case BlendOp::Max: return std::max(s, d);
    }
    return s;
}

// Both operations must be Add as well, since the shortcuts that depend on this test have addition
// built in.
inline bool Is(const ResolvedBlend& b, BlendFactor s, BlendFactor d, BlendFactor sa, BlendFactor da) {
    return b.src == s && b.dst == d && b.srcAlpha == sa && b.dstAlpha == da && b.op == BlendOp::Add &&
           b.opAlpha == BlendOp::Add;
}

constexpr float kInv255 = 1.0f / 255.0f;

}  // namespace

// The general formula for any state. The source is clamped first, the target is used as given, and
// the result is not clamped.
Color BlendPixel(Color src, Color dst, const ResolvedBlend& b) {
    Color s{Clamp01(src.r), Clamp01(src.g), Clamp01(src.b), Clamp01(src.a)};
    float sc[3] = {s.r, s.g, s.b}, dc[3] = {dst.r, dst.g, dst.b};
    float out[3];
    for (int i = 0; i < 3; ++i) {
        float sf = Factor(b.src, sc[i], s.a, dc[i], dst.a, false);
        float df = Factor(b.dst, sc[i], s.a, dc[i], dst.a, false);
        out[i] = Combine(b.op, sc[i], sf, dc[i], df);
    }
    float saf = Factor(b.srcAlpha, s.a, s.a, dst.a, dst.a, true);
    float daf = Factor(b.dstAlpha, s.a, s.a, dst.a, dst.a, true);
    float a = Combine(b.opAlpha, s.a, saf, dst.a, daf);
    return {out[0], out[1], out[2], a};
}

#if defined(__SSE2__)
namespace {

// One pixel's four channels in float lanes, with the scalar code's operations in its order, so every lane
// rounds as the scalar channel does.
inline __m128 Clamp01x4(__m128 v) {  // NaN → 0, as Clamp01
    // The order of operands matters: _mm_max_ps returns its second operand when one is NaN, so
    // zero has to come second.
    return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}
inline __m128 TargetPixel(const uint8_t* dst) {
    uint32_t bits;
    std::memcpy(&bits, dst, 4);
    __m128i zero = _mm_setzero_si128();
    // Widens bytes to 16 and then 32 bits; the lanes returned run from 0 to 255, not from 0 to 1.
    __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)), zero), zero);
    return _mm_cvtepi32_ps(v);
}
// ToByte on each lane: trunc(clamp01(v) · 255 + 0.5).
inline void StoreBytes(uint8_t* dst, __m128 v) {
    // The conversion truncates, so adding 0.5 rounds to nearest; after the clamp the packs below
    // receive nothing outside 0 to 255.
    __m128i i = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(Clamp01x4(v), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    i = _mm_packs_epi32(i, i);
    uint32_t bits = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(i, i)));
    std::memcpy(dst, &bits, 4);
}

}  // namespace
#endif

// Handles replacement and the two usual kinds of alpha blending in dedicated loops and passes
// every other state to BlendPixel.
void BlendSpan(uint8_t* dst, const Color* src, int count, const ResolvedBlend& b) {
    using F = BlendFactor;
#if defined(__SSE2__)
    // The loads read four floats starting at r, so Color must hold exactly those with no padding.
    static_assert(sizeof(Color) == 4 * sizeof(float));
    if (Is(b, F::One, F::Zero, F::One, F::Zero)) {
        for (int i = 0; i < count; ++i, dst += 4) StoreBytes(dst, _mm_loadu_ps(&src[i].r));
        return;
    }
    if (Is(b, F::SrcAlpha, F::OneMinusSrcAlpha, F::One, F::OneMinusSrcAlpha) ||
        Is(b, F::One, F::OneMinusSrcAlpha, F::One, F::OneMinusSrcAlpha)) {
        // Colour s·k + d/255·(1 − a) with k = a straight or 1 premultiplied, alpha a + d/255·(1 − a). A
        // pixel the scalar path passes over (no coverage, nothing to add) comes out as it was.
        const bool straight = b.src == F::SrcAlpha;
        const __m128 one = _mm_set1_ps(1.0f), inv255 = _mm_set1_ps(kInv255);
        const __m128 colour = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128 alphaOne = _mm_setr_ps(0, 0, 0, 1.0f);
        for (int i = 0; i < count; ++i, dst += 4) {
            __m128 s = Clamp01x4(_mm_loadu_ps(&src[i].r));
            __m128 sa = _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 3, 3, 3));
            // Colour lanes are multiplied by alpha, while the alpha lane is multiplied by 1;
            // otherwise straight blending would square it.
            __m128 k = straight ? _mm_or_ps(_mm_and_ps(colour, sa), alphaOne) : one;
            // Multiplies by 1/255 before the inverse alpha, as the scalar expression does, because
            // another order could round differently.
            __m128 d = _mm_mul_ps(_mm_mul_ps(TargetPixel(dst), inv255), _mm_sub_ps(one, sa));
            StoreBytes(dst, _mm_add_ps(_mm_mul_ps(s, k), d));
        }
        return;
    }
#endif
    if (Is(b, F::One, F::Zero, F::One, F::Zero)) {
        for (int i = 0; i < count; ++i, dst += 4) {
            dst[0] = ToByte(src[i].r), dst[1] = ToByte(src[i].g), dst[2] = ToByte(src[i].b), dst[3] = ToByte(src[i].a);
        }
        return;
    }
    if (Is(b, F::SrcAlpha, F::OneMinusSrcAlpha, F::One, F::OneMinusSrcAlpha) ||
        Is(b, F::One, F::OneMinusSrcAlpha, F::One, F::OneMinusSrcAlpha)) {
        const bool straight = b.src == F::SrcAlpha;
        for (int i = 0; i < count; ++i, dst += 4) {
            float sa = Clamp01(src[i].a);
            // Straight colour with zero alpha contributes nothing, whereas a premultiplied pixel
            // is passed over only if its colour is empty too.
            if (sa <= 0.0f && !(straight ? false : (src[i].r > 0 || src[i].g > 0 || src[i].b > 0))) continue;
            float inv = 1.0f - sa, k = straight ? sa : 1.0f;
            dst[0] = ToByte(Clamp01(src[i].r) * k + dst[0] * kInv255 * inv);
            dst[1] = ToByte(Clamp01(src[i].g) * k + dst[1] * kInv255 * inv);
            dst[2] = ToByte(Clamp01(src[i].b) * k + dst[2] * kInv255 * inv);
            dst[3] = ToByte(sa + dst[3] * kInv255 * inv);
        }
        return;
    }
    // The target is read back into the range 0 to 1 for each pixel, since the factors may depend
    // on its colour or alpha.
    for (int i = 0; i < count; ++i, dst += 4) {
        Color d{dst[0] * kInv255, dst[1] * kInv255, dst[2] * kInv255, dst[3] * kInv255};
        Color r = BlendPixel(src[i], d, b);
        dst[0] = ToByte(r.r), dst[1] = ToByte(r.g), dst[2] = ToByte(r.b), dst[3] = ToByte(r.a);
    }
}

}  // namespace platform
