// Every operation of the digest tables, on every kernel set the processor
// runs, gives the digest committed in tests/golden/digests.txt: the same
// results with GCC and Clang, with and without AVX, on every architecture
// the library builds for.
//
// The file has one line per operation, `name digest` (16 hex digits),
// sorted by name; a kernel set with results of its own for an operation has
// a line `name/set`. Lines starting with # are comments. Regenerate the
// lines after a change of results that is meant, and commit them with it:
//
//   OSTREL_UPDATE_GOLDEN_DIGESTS=1 build/ci/tests/golden_digest_tests
//
// (the program itself, not CTest, so that the sets run one after another in
// one process). The first kernel set writes the shared lines, every set its
// own `name/set` lines; the other sets still compare with the shared lines,
// so a regeneration cannot hide a set that disagrees. Lines of sets this
// processor cannot run are kept; lines no entry makes any more are dropped.
// OSTREL_GOLDEN_DIGESTS_FILE=path reads (and regenerates) another file.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "golden/GoldenDigest.h"
#include "support/KernelSetTest.h"

namespace ostrel_golden {
namespace {

using QTR::kernels::KernelSet;

const char* DigestFile() {
  const char* path = std::getenv("OSTREL_GOLDEN_DIGESTS_FILE");
  return path != nullptr ? path : OSTREL_GOLDEN_DIGESTS_FILE;
}

bool Updating() {
  const char* update = std::getenv("OSTREL_UPDATE_GOLDEN_DIGESTS");
  return update != nullptr && std::string(update) != "" && std::string(update) != "0";
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// The file as name -> digest text, with the comment lines that open it.
struct DigestFileContents {
  std::string header;
  std::map<std::string, std::string> digests;
  std::vector<std::string> problems;  // malformed or repeated lines
};

DigestFileContents Read(const std::string& path) {
  DigestFileContents contents;
  std::ifstream in(path);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') {
      if (contents.digests.empty()) contents.header += line + "\n";
      continue;
    }
    std::istringstream fields(line);
    std::string name, digest, rest;
    fields >> name >> digest >> rest;
    if (digest.size() != 16 || digest.find_first_not_of("0123456789abcdef") != std::string::npos || !rest.empty()) {
      contents.problems.push_back("line " + std::to_string(number) + " is not `name digest`: " + line);
    } else if (!contents.digests.emplace(name, digest).second) {
      contents.problems.push_back("line " + std::to_string(number) + " repeats " + name);
    }
  }
  return contents;
}

void Write(const std::string& path, const DigestFileContents& contents) {
  std::ofstream out(path, std::ios::trunc);
  out << contents.header;
  for (const auto& [name, digest] : contents.digests) out << name << ' ' << digest << '\n';
}

const char* const kHeader =
    "# Result digests of every exported operation over fixed operands (tests/golden/GoldenDigestTest.cpp):\n"
    "# `name digest`, or `name/set` for a kernel set with results of its own. Regenerate with\n"
    "# OSTREL_UPDATE_GOLDEN_DIGESTS=1 build/ci/tests/golden_digest_tests\n";

// Every line an entry can make, on any set; names given twice go to
// `repeated`.
std::set<std::string> KnownNames(std::string& repeated) {
  std::set<std::string> names;
  auto add = [&](const std::string& name) {
    if (!names.insert(name).second) repeated += " " + name;
  };
  for (const DigestEntry* entry : Registry()) {
    add(entry->name);
    if (entry->ownResultsOn != nullptr) add(std::string(entry->name) + "/" + entry->ownResultsOn);
  }
  return names;
}

class GoldenDigests : public ostrel_test::KernelSetTest {};

TEST_P(GoldenDigests, EveryOperationGivesItsCommittedDigest) {
  const KernelSet& set = Set();
  const bool writesShared = &set == QTR::kernels::kKernelSets[0];
  DigestFileContents file = Read(DigestFile());
  for (const std::string& problem : file.problems) ADD_FAILURE() << DigestFile() << ": " << problem;
  if (!Updating()) {
    ASSERT_FALSE(file.digests.empty()) << "no digests in " << DigestFile();
  }

  std::string repeated;
  const std::set<std::string> known = KnownNames(repeated);
  ASSERT_TRUE(repeated.empty()) << "entries with the same name:" << repeated;

  std::string mismatches, missing;
  std::size_t changed = 0;
  {
    ostrel_test::ScopedKernelSet installed(set);
    for (const DigestEntry* entry : Registry()) {
      const QTR::kernels::KernelSet* owner = nullptr;
      if (entry->ownResultsOn != nullptr)
        for (const QTR::kernels::KernelSet* candidate : QTR::kernels::kKernelSets)
          if (std::string(candidate->name) == entry->ownResultsOn) owner = candidate;
      const bool own =
          owner != nullptr &&
          (owner == &set || (entry->kernelOf != nullptr && entry->kernelOf(set) == entry->kernelOf(*owner)));
      const std::string line = own ? std::string(entry->name) + "/" + entry->ownResultsOn : entry->name;
      Digest digest;
      entry->compute(digest);
      const std::string got = Hex(digest.Value());
      const auto committed = file.digests.find(line);
      if (Updating() && (own || writesShared)) {
        if (committed == file.digests.end() || committed->second != got) ++changed;
        file.digests[line] = got;
      } else if (committed == file.digests.end()) {
        missing += "\n  " + line + " " + got;
      } else if (committed->second != got) {
        mismatches += "\n  " + line + ": committed " + committed->second + ", got " + got;
      }
    }
  }
  std::string stale;
  for (auto it = file.digests.begin(); it != file.digests.end();) {
    if (known.count(it->first) != 0) {
      ++it;
    } else if (Updating()) {
      it = file.digests.erase(it);
      ++changed;
    } else {
      stale += "\n  " + it->first;
      ++it;
    }
  }

  if (Updating()) {
    if (file.header.empty()) file.header = kHeader;
    Write(DigestFile(), file);
    std::printf("%s kernel set: %zu line(s) of %s written or dropped\n", set.name, changed, DigestFile());
  }
  const char* hint =
      "\nIf the change of results is meant, regenerate the file (OSTREL_UPDATE_GOLDEN_DIGESTS=1 and the test "
      "program, see tests/golden/GoldenDigestTest.cpp) and commit it with the change.";
  EXPECT_TRUE(mismatches.empty()) << "with the " << set.name
                                  << " kernels these operations give other results:" << mismatches << hint;
  EXPECT_TRUE(missing.empty()) << "operations without a line in " << DigestFile() << ":" << missing << hint;
  EXPECT_TRUE(stale.empty()) << "lines of " << DigestFile() << " that no operation makes:" << stale << hint;
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(GoldenDigests);

// The digest itself: a NaN is one value whatever its sign and payload, but
// it keeps its place; -0 and +0 differ, and so do a float and a double of
// the same value.
TEST(GoldenDigest, CanonicalisesNaNAndKeepsEverythingElse) {
  auto of = [](auto... values) {
    Digest digest;
    (digest.Add(values), ...);
    return digest.Value();
  };
  // The quiet, the negative one with a payload and the signalling one.
  std::vector<float> nans;
  for (float x : SpecialValues<float>()) {
    if (x != x) nans.push_back(x);
  }
  ASSERT_EQ(nans.size(), 3u);
  std::vector<double> doubleNaNs;
  for (double x : SpecialValues<double>()) {
    if (x != x) doubleNaNs.push_back(x);
  }
  ASSERT_EQ(doubleNaNs.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(of(1.0f, nans[0]), of(1.0f, nans[i]));
    EXPECT_EQ(of(2.0, doubleNaNs[0]), of(2.0, doubleNaNs[i]));
  }
  EXPECT_NE(of(1.0f, nans[0]), of(nans[0], 1.0f));
  EXPECT_NE(of(1.0f, nans[0]), of(1.0f, 0.0f));
  EXPECT_NE(of(0.0f), of(-0.0f));
  EXPECT_NE(of(0.0), of(-0.0));
  EXPECT_NE(of(1.0f), of(1.0));
  EXPECT_NE(of(1.0f, 2.0f), of(2.0f, 1.0f));
}

// Every pointer of the kernel table goes through an entry of the digest
// file: a new family fails here until its entry is there and named below.
TEST(GoldenDigestCoverage, EveryPointerOfTheTableHasAnEntry) {
  const char* const kEntryOf[][2] = {
      {"MultiplyAB", "MultiplyAB"},
      {"_ComputeInverseTransposeTransform", "ComputeInverseTransposeTransform"},
      {"_ComputeNormalMatrix", "ComputeNormalMatrix"},
      {"_ComputeNormalMatrices", "ComputeNormalMatrices"},
      {"_MultiplyArray", "MultiplyArray"},
      {"_TransformPoints", "TransformArrays"},
      {"_UpdateHierarchy", "UpdateHierarchy"},
      {"vFrustum::_ClassifyBoxes", "vFrustum.ClassifyBatchesCollectVisible"},
      {"vFrustum::_ClassifySpheres", "vFrustum.ClassifyBatchesCollectVisible"},
      {"vFrustum::_CollectVisible", "vFrustum.ClassifyBatchesCollectVisible"},
      {"vFrustum::_ClassifyBoxArrays", "vFrustum.BoxArraysClassifyCollectVisible"},
      {"vFrustum::_CollectVisibleArrays", "vFrustum.BoxArraysClassifyCollectVisible"},
      {"vBoxVolume::_TransformArray", "vBoxVolume.TransformAndTransformArray"},
      {"vBoxVolume::_TransformArrayEach", "vBoxVolume.TransformAndTransformArray"},
      {"vEyeRelativeKernels::_ComputeEyeRelativeArray", "ComputeEyeRelativeArray"},
      {"vRotationKernels::_ComposeTRS", "vMatrix44f.ComposeTRS"},
      {"vRotationKernels::_ComposeTRSAligned", "vMatrix44fA.ComposeTRS"},
      {"vRotationKernels::_MultiplyArray", "vQuatf.MultiplyRotateArrays"},
      {"vRotationKernels::_RotateVectors", "vQuatf.MultiplyRotateArrays"},
      {"vRotationKernels::_RotatePoints", "vQuatf.MultiplyRotateArrays"},
      {"vRayKernels::_ClosestBox", "Intersect.TrianglesClosestBoxTriangle"},
      {"vRayKernels::_IntersectBoxes", "Intersect.TrianglesClosestBoxTriangle"},
      {"vRayKernels::_ClosestTriangle", "Intersect.TrianglesClosestBoxTriangle"},
      {"vCullingKernels::_ClassifyCones", "Culling.ClassifyCones"},
      {"vCullingKernels::_ClassifyOrientedBoxes", "Culling.ClassifyOrientedBoxes"},
      {"vCullingKernels::_ProjectBoxes", "Culling.ProjectBoundsBoxes"},
      {"vCullingKernels::_BoxOfPoints", "Culling.BoxOfTransformedPoints"},
  };
  std::set<std::string> entries;
  for (const DigestEntry* entry : Registry()) entries.insert(entry->name);
  std::string uncovered;
  QTR::kernels::ForEachBinding([&](const char* owner, const char* pointer, auto, auto&) {
    // A matrix type's pointer is named by the pointer and entered per type.
    const std::string matrix = std::string(owner).rfind("vMatrix44", 0) == 0 ? owner : "";
    const std::string qualified = std::string(owner) + "::" + pointer;
    for (const auto& row : kEntryOf) {
      const std::string key = row[0], entry = row[1];
      if (!matrix.empty() && key == pointer && entries.count(matrix + "." + entry)) return;
      if (matrix.empty() && key == qualified && entries.count(entry)) return;
    }
    uncovered += " " + qualified;
  });
  EXPECT_TRUE(uncovered.empty()) << "pointers of the table no digest entry goes through:" << uncovered;
}

}  // namespace
}  // namespace ostrel_golden
