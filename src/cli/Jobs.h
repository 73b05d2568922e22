#pragma once
// A manifest of any size on a Slurm cluster (JobPlan.h describes the plan's folder):
// - jobs: the plan, the first batch (every shard of every line) and the scripts that send a
//   batch as one job array with a merge after it;
// - task: one task of a batch's array, its shards one after another;
// - gather: every project whose shards are all there merged into its results folder;
// - resume: the shards of the projects not yet merged that are missing, damaged or from another
//   run, listed and written as the next batch.
// Each returns the exit code: that of the first shard or project that failed (the others are
// still done), 0 when none did.
namespace moravel::cli {

struct Arguments;

int RunJobs(const Arguments& a);
int RunTask(const Arguments& a);
int RunGather(const Arguments& a);
int RunResume(const Arguments& a);

}  // namespace moravel::cli
