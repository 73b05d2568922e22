#!/bin/sh
# A real cluster: starts a single-node Slurm cluster of its own in a temporary folder (munged,
# slurmctld and slurmd, as root, on ports of its own), submits the example of examples/cluster
# (a job array of 4 shards and the dependent merge), waits for the merge by polling the queue
# with a deadline, checks the merged results against a one-process run of the same series,
# and stops exactly the daemons it started, by their process ids, also on failure.
# Then a manifest of 22 catchments through moravel-run jobs: one job array of all their shards
# and the merge after it, one array task cancelled and one catchment's data broken, the rest
# listed by moravel-run resume and sent again, and every merged result compared byte for byte
# with the manifest run in one process.
#   slurm_cluster.sh MORAVEL_RUN EXAMPLES_DIR
# Exit 77 (skipped) when not run as root.
set -eu
run=$1
examples=$(cd "$2" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "the cluster's daemons need root: skipped"
  exit 77
fi
for p in munged slurmctld slurmd sbatch squeue sinfo scancel; do
  command -v "$p" >/dev/null || { echo "missing $p (scripts/install-deps installs slurm-wlm and munge)"; exit 1; }
done

T=$(mktemp -d /tmp/moravel-slurm.XXXXXX)
chmod 755 "$T"
pids=""
jobs=""
stop() {
  status=$?
  [ -z "$jobs" ] || scancel $jobs 2>/dev/null || true
  # slurmd first, then the controller, then munged; each by the id it was started with.
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  for p in $pids; do wait "$p" 2>/dev/null || true; done
  if [ "$status" -ne 0 ]; then
    for log in "$T"/*.log "$T"/out/*.log; do [ -f "$log" ] && { echo "== $log"; tail -n 20 "$log"; }; done
  fi
  rm -rf "$T"
  exit "$status"
}
trap stop EXIT
trap 'exit 1' INT TERM

# Polls `condition` every tenth of a second until it holds; fails after `deadline` seconds.
wait_for() {
  deadline=$1 what=$2
  shift 2
  end=$(($(date +%s) + deadline))
  until "$@"; do
    if [ "$(date +%s)" -ge "$end" ]; then
      echo "no $what within $deadline s"
      return 1
    fi
    sleep 0.1
  done
}

# Ports of this run's own, away from a system cluster's 6817/6818.
base=$((20000 + ($$ % 10000) * 2))
host=$(hostname -s)
mkdir -p "$T/state" "$T/spool" "$T/out"
dd if=/dev/urandom of="$T/munge.key" bs=1024 count=1 2>/dev/null
chmod 400 "$T/munge.key"
cat >"$T/slurm.conf" <<CONF
ClusterName=moravel
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$base
SlurmdPort=$((base + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$T/munge.sock
CredType=cred/munge
StateSaveLocation=$T/state
SlurmdSpoolDir=$T/spool
SlurmctldPidFile=$T/slurmctld.pid
SlurmdPidFile=$T/slurmd.pid
SlurmctldLogFile=$T/slurmctld.log
SlurmdLogFile=$T/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=moravel Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$T/slurm.conf"

munged -F -f --socket="$T/munge.sock" --key-file="$T/munge.key" --pid-file="$T/munged.pid" \
  --log-file="$T/munged.log" --seed-file="$T/munged.seed" >"$T/munged-out.log" 2>&1 &
pids="$! $pids"
wait_for 30 "munge socket" test -S "$T/munge.sock"
slurmctld -D -i -f "$T/slurm.conf" >"$T/slurmctld-out.log" 2>&1 &
pids="$! $pids"
slurmd -D -N "$host" -f "$T/slurm.conf" >"$T/slurmd-out.log" 2>&1 &
pids="$! $pids"
node_idle() { sinfo -h -o %T 2>/dev/null | grep -qx idle; }
wait_for 60 "idle node" node_idle

# The example's series as a job array of 4 shards and the merge, into a folder that holds a
# shard of an earlier, larger run of the same seed: the merge names its own shards only.
series=2000 seed=42
mkdir -p "$T/out/shards"
"$run" "$examples/zlewnia.kpr" --separator , --seed $seed --series 4000 --first 3500 --count 500 \
  --out "$T/out/shards/7" --quiet
ids=$(MORAVEL_RUN="$run" sh "$examples/cluster/submit.sh" "$examples/zlewnia.kpr" $series 4 $seed "$T/out")
jobs=$(echo "$ids" | tr ' ' ',')
echo "jobs: $ids"
queue_empty() {
  for id in $(echo "$jobs" | tr ',' ' '); do
    [ -z "$(squeue -h -o %i --jobs="$id" 2>/dev/null)" ] || return 1
  done
}
wait_for 240 "end of the jobs" queue_empty
jobs=""
for s in 0 1 2 3; do test -f "$T/out/shards/$s/hydrogramy.bin" || { echo "shard $s missing"; exit 1; }; done
test -f "$T/out/wynik/pasmo.csv" || { echo "the merge wrote no band"; exit 1; }

# The same series in one process.
"$run" "$examples/zlewnia.kpr" --separator , --seed $seed --series $series --out "$T/one.csv" \
  --band "$T/one-band.csv" --quiet
cmp "$T/out/wynik/realizacje.csv" "$T/one.csv"
cmp "$T/out/wynik/pasmo.csv" "$T/one-band.csv"
[ "$(wc -l <"$T/one.csv")" -eq $((series + 1)) ]
echo "the cluster's merge equals the one-process run"

# ---- A manifest of 22 catchments: copies of the example, each with a storm of its own (the
# peak hour's 13,6 mm written as another depth of the same length), one with a seed of its own,
# one with another catchment's storm and one of a single realisation.
M="$T/catchments"
mkdir -p "$M/dane"
cp "$examples/zlewnia.kws" "$examples/zlewnia.kwx" "$M/dane/"
{
  echo "projekt,realizacje,ziarno,opad"
  echo "# 22 catchments"
  i=1
  while [ $i -le 22 ]; do
    n=$(printf %02d $i)
    sed "s/13,6/1$((i / 10)),$((i % 10))/" "$examples/zlewnia.kwp" >"$M/dane/p$n.kwp"
    if cmp -s "$M/dane/p$n.kwp" "$examples/zlewnia.kwp"; then
      echo "p$n.kwp is the example's storm" >&2
      exit 1
    fi
    printf 'p%s.kwp\r\nzlewnia.kws\r\nzlewnia.kwx\r\n' $n >"$M/dane/p$n.kpr"
    case $i in
      5) echo "dane/p$n.kpr,240,77" ;;
      6) echo "dane/p$n.kpr,240,,dane/p07.kwp" ;;
      8) echo "dane/p$n.kpr" ;;
      *) echo "dane/p$n.kpr,240" ;;
    esac
    i=$((i + 1))
  done
} >"$M/projekty.csv"
P="$T/plan"
"$run" jobs "$M/projekty.csv" --out "$P" --seed 42 --shards 4 --tasks 8 --separator ,
per=$(sed -n 's/^per-task=//p' "$P/batch-0.txt")
[ "$(sed -n 's/^tasks=//p' "$P/batch-0.txt")" -eq 8 ] || { echo "batch 0 is not an array of 8 tasks"; exit 1; }

# A planted fault: catchment 13's storm can't be read while the first batch runs.
cp "$M/dane/p13.kwp" "$T/p13.kwp"
printf 'zepsuty' >"$M/dane/p13.kwp"
# The batch sent held, its array task 5 cancelled before it starts, then the rest released.
ids=$(sh "$P/submit.sh" --hold)
array=${ids% *} gather=${ids#* }
jobs="$array,$gather"
echo "manifest jobs: $ids"
scancel "${array}_5"
scontrol release "$array" "$gather"
wait_for 240 "end of the manifest's first batch" queue_empty
grep -q "p13.kpr: 'epsut' is not a valid integer value" "$P"/logs/batch-0-task-*.log ||
  { echo "no task logged catchment 13's fault"; exit 1; }
grep -q "niepołączone" "$P/logs/batch-0-gather.log" || { echo "the merge did not report what it left"; exit 1; }

# Resume lists exactly the cancelled task's shards and catchment 13's, and writes them as
# batch 1; sent, they complete the plan.
cp "$T/p13.kwp" "$M/dane/p13.kwp"
"$run" resume "$P" >"$T/resume.txt"
cat "$T/resume.txt"
{
  grep '^[0-9]' "$P/batch-0.txt" | sed -n "$((5 * per + 1)),$((6 * per))p"
  grep "^$(grep -n 'p13\.kpr' "$M/projekty.csv" | cut -d: -f1) " "$P/batch-0.txt"
} | sort -u >"$T/expected.txt"
sed -n 's/.* – wiersz \([0-9]*\), fragment \([0-9]*\) .*/\1 \2/p' "$T/resume.txt" | sort >"$T/listed.txt"
diff "$T/expected.txt" "$T/listed.txt" || { echo "resume listed other shards"; exit 1; }
grep '^[0-9]' "$P/batch-1.txt" | sort >"$T/batch1.txt"
diff "$T/expected.txt" "$T/batch1.txt" || { echo "batch 1 is not the listed shards"; exit 1; }
ids=$(sh "$P/submit.sh")
jobs=$(echo "$ids" | tr ' ' ',')
echo "manifest jobs, batch 1: $ids"
wait_for 240 "end of the manifest's second batch" queue_empty
jobs=""
# A finished plan: submit.sh finds nothing to send.
sh "$P/submit.sh" >"$T/again.txt"
grep -q "Wszystkie projekty planu są policzone i połączone" "$T/again.txt" || { echo "a finished plan was sent again"; exit 1; }
[ ! -e "$P/batch-2.txt" ] || { echo "a finished plan wrote another batch"; exit 1; }

# Every merged result against the manifest in one process: the plan's own lines, and the
# user's manifest with the master seed the lines' seeds derive from.
[ "$(ls "$P/wynik" | wc -l)" -eq 22 ] || { echo "not every catchment was merged"; exit 1; }
"$run" manifest "$P/zestawienie.csv" --separator , --out "$T/one" --quiet
"$run" manifest "$M/projekty.csv" --seed 42 --separator , --out "$T/two" --quiet
# The same results: every file byte for byte, but a NetCDF file by its dump without its name and
# the history attribute, which say when and by which command it was written.
same_results() {
  diff -r -x hydrogramy.nc "$1" "$2"
  for nc in "$1"/*/hydrogramy.nc; do
    other="$2/${nc#"$1"/}"
    ncdump "$nc" | sed 1d | grep -v ':history = ' >"$T/a.cdl"
    ncdump "$other" | sed 1d | grep -v ':history = ' >"$T/b.cdl"
    cmp "$T/a.cdl" "$T/b.cdl" || { echo "$nc differs from $other"; return 1; }
  done
}
same_results "$T/one" "$P/wynik"
same_results "$T/two" "$P/wynik"
echo "every catchment merged on the cluster equals the one-process run"
