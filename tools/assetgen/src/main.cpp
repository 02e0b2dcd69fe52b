// vaults-assetgen OUTDIR: draws every image and synthesises every sound of the game.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <fstream>
#include <iostream>
#include <set>
#include <thread>

#include "art.hpp"
#include "text.hpp"

#ifndef VAULTS_FONT_DIR
// Used unless the build defines its own folder. It must hold DejaVuSans.ttf and
// DejaVuSans-Bold.ttf, which the fonts job copies.
#define VAULTS_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace fs = std::filesystem;

namespace {
// The kinds of file the generator writes into its folder, and so may clear from it.
const std::set<std::string> kOwnExtensions = {".png", ".wav", ".ogg", ".ttf"};
}  // namespace

namespace ag {

void Out::png(const Canvas& c, const std::string& rel) {
  // The name is recorded after the save, so a save that throws leaves no entry in files. The
  // manifest and the clean-up in run both rely on that list.
  c.savePng(root / rel);
  files.push_back(rel);
}

void Out::copy(const fs::path& from, const std::string& rel) {
  // copy_file does not create folders, and without overwrite_existing a second run into the same
  // folder would throw.
  fs::create_directories((root / rel).parent_path());
  fs::copy_file(from, root / rel, fs::copy_options::overwrite_existing);
  files.push_back(rel);
}

}  // namespace ag

namespace {

struct Job {
  // Used to say which job failed.
  const char* name;
  std::function<void(ag::Out&)> run;
};

// SDL subsystems for the life of the program.
struct Libraries {
  Libraries() {
    // Zero starts no SDL subsystem, so the generator needs no display or sound device.
    if (SDL_Init(0) != 0) throw std::runtime_error(SDL_GetError());
    // IMG_Init returns the set of formats that are ready, so the PNG bit is tested instead of
    // comparing with zero.
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) throw std::runtime_error(IMG_GetError());
    if (TTF_Init() != 0) throw std::runtime_error(TTF_GetError());
  }
  ~Libraries() {
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
  Libraries(const Libraries&) = delete;
  Libraries& operator=(const Libraries&) = delete;
};

// Runs all jobs on a pool of threads, then reports failures, or else writes the manifest and
// clears stale files. Returns 0 on success and 1 if a job failed or nothing was written.
int run(const fs::path& root) {
  // Declared before fonts so that it is destroyed after it, and SDL_ttf is still running when
  // fonts goes away.
  Libraries libs;
  const fs::path fontDir = VAULTS_FONT_DIR;
  ag::Fonts fonts(fontDir);

  using namespace ag;
  // Split into independent jobs so all cores draw at once; order here is manifest order.
  const std::vector<Job> jobs = {
      {"spades", [](Out& o) { drawCardFaces(o, 0, 0, DeckInks::Classic); }},
      {"hearts", [](Out& o) { drawCardFaces(o, 1, 1, DeckInks::Classic); }},
      {"clubs", [](Out& o) { drawCardFaces(o, 2, 2, DeckInks::Classic); }},
      {"diamonds", [](Out& o) { drawCardFaces(o, 3, 3, DeckInks::Classic); }},
      {"four-colour spades and hearts", [](Out& o) { drawCardFaces(o, 0, 1, DeckInks::FourColour); }},
      {"four-colour clubs and diamonds", [](Out& o) { drawCardFaces(o, 2, 3, DeckInks::FourColour); }},
      {"card back", drawCardBackAndSlot},
      {"table", drawTable},
      {"avatars", drawAvatars},
      {"dealers", drawDealers},
      {"icons", drawIcons},
      {"ui icons", drawUiIcons},
      {"app icons", drawAppIcons},
      {"panels", drawPanelsAndButtons},
      {"effects", synthEffects},
      {"menu music", [](Out& o) { synthMusic(o, 1, 1); }},
      {"match music", [](Out& o) { synthMusic(o, 2, 2); }},
      {"jingles",
       [](Out& o) {
         synthMusic(o, 0, 0);
         synthMusic(o, 3, 5);
       }},
      {"fonts",
       [&fontDir](Out& o) {
         o.copy(fontDir / "DejaVuSans.ttf", "Fonts/DejaVuSans.ttf");
         o.copy(fontDir / "DejaVuSans-Bold.ttf", "Fonts/DejaVuSans-Bold.ttf");
       }},
  };

  // Each job has its own Out and its own error slot, so workers share no list and need no lock.
  // Reading them by index later also makes the manifest order independent of which job finishes
  // first.
  std::vector<Out> outs(jobs.size(), Out{root, {}});
  std::vector<std::exception_ptr> errors(jobs.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // The atomic next++ hands each index to exactly one worker; a worker stops at the first index
    // past the end. Long jobs therefore do not hold up the rest of the queue.
    for (size_t i; (i = next++) < jobs.size();) {
      try {
        jobs[i].run(outs[i]);
      } catch (...) {
        // An exception that left the thread would end the program, so it is kept for the main
        // thread and the worker goes on with the next job.
        errors[i] = std::current_exception();
      }
    }
  };
  // hardware_concurrency may return 0, which becomes 1; more threads than jobs would have nothing
  // to do.
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(jobs.size()));
  std::vector<std::jthread> pool;
  for (unsigned t = 0; t < n; ++t) pool.emplace_back(worker);
  // This must come before errors and outs are read, as the workers write to both.
  pool.clear();  // joins

  int failed = 0;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (!errors[i]) continue;
    try {
      std::rethrow_exception(errors[i]);
    } catch (const std::exception& e) {
      std::cerr << "vaults-assetgen: " << jobs[i].name << ": " << e.what() << "\n";
    }
    ++failed;
  }
  // Leaving here keeps the old manifest and deletes nothing, since the lists of a failed run are
  // incomplete.
  if (failed) return 1;

  std::ofstream manifest(root / "manifest.txt");
  size_t count = 0;
  for (const Out& o : outs)
    for (const std::string& f : o.files) manifest << f << "\n", ++count;
  // Closing flushes the buffer, so the test below also sees an error from the last write.
  manifest.close();
  if (!manifest) throw std::runtime_error("cannot write manifest");
  // What an older generator wrote and this one no longer does (a sound in another format) would be installed too.
  std::set<fs::path> written;
  // The directory iterator yields paths that begin with root as it was given, so these are built
  // the same way; the comparison is by path text, not by file.
  for (const Out& o : outs)
    for (const std::string& f : o.files) written.insert(root / f);
  // Collected first and removed later, so the folder is not changed while it is being walked. The
  // manifest survives because .txt is not among the extensions.
  std::vector<fs::path> stale;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && kOwnExtensions.count(e.path().extension().string()) && !written.count(e.path()))
      stale.push_back(e.path());
  for (const fs::path& p : stale) fs::remove(p);
  return count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vaults-assetgen OUTDIR\n";
    // 2 means wrong usage; failures while generating give 1.
    return 2;
  }
  try {
    auto start = std::chrono::steady_clock::now();
    fs::path root = argv[1];
    fs::create_directories(root);
    int rc = run(root);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (rc == 0) std::cout << "vaults-assetgen: wrote " << root.string() << " in " << ms << " ms\n";
    return rc;
  } catch (const std::exception& e) {
    std::cerr << "vaults-assetgen: " << e.what() << "\n";
    return 1;
  }
}
