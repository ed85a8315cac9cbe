# A one-node Slurm cluster on this machine for a test, all of it in one
# folder: a munge key and munged on a socket of its own, slurm.conf on
# free ports, slurmctld and slurmd in the foreground (-D) in the
# background (the machine may have no init system to start them).
#   start_cluster DIR    exports SLURM_CONF; fails, saying why, unless the
#                        node is idle within 60 s
#   stop_cluster         ends the daemons started, and waits for them
# Sourced by a test, which has set -euo pipefail.

cluster_pids=()

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

cluster_logs() {
  local log
  for log in "$cluster_dir"/log/*; do
    echo "--- $log"
    tail -n 20 "$log"
  done >&2
}

start_cluster() {
  cluster_dir=$1
  mkdir -p "$cluster_dir"
  # munged wants the folders above its socket open to all.
  chmod 755 "$(dirname "$cluster_dir")" "$cluster_dir"
  mkdir -p "$cluster_dir"/{munge,state,spool,log}
  chmod 700 "$cluster_dir/state" "$cluster_dir/spool"
  local socket="$cluster_dir/munge/munge.socket"
  mungekey --create --keyfile="$cluster_dir/munge/munge.key"
  munged -F --socket="$socket" --key-file="$cluster_dir/munge/munge.key" --pid-file="$cluster_dir/munge/munged.pid" \
    --seed-file="$cluster_dir/munge/seed" --log-file="$cluster_dir/log/munged.log" </dev/null \
    >"$cluster_dir/log/munged.out" 2>&1 &
  cluster_pids+=($!)
  local host
  host=$(hostname -s)
  export SLURM_CONF="$cluster_dir/slurm.conf"
  cat >"$SLURM_CONF" <<CONF
ClusterName=tova-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=$(id -un)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$cluster_dir/state
SlurmdSpoolDir=$cluster_dir/spool
SlurmctldPidFile=$cluster_dir/slurmctld.pid
SlurmdPidFile=$cluster_dir/slurmd.pid
SlurmctldLogFile=$cluster_dir/log/slurmctld.log
SlurmdLogFile=$cluster_dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  local waited
  for ((waited = 0; waited < 50; waited++)); do
    [ -S "$socket" ] && break
    sleep 0.1
  done
  if [ ! -S "$socket" ]; then
    echo "munged did not start" >&2
    cluster_logs
    return 1
  fi
  slurmctld -D -f "$SLURM_CONF" </dev/null >"$cluster_dir/log/slurmctld.out" 2>&1 &
  cluster_pids+=($!)
  slurmd -D -f "$SLURM_CONF" </dev/null >"$cluster_dir/log/slurmd.out" 2>&1 &
  cluster_pids+=($!)
  for ((waited = 0; waited < 120; waited++)); do
    [ "$(sinfo -h -o %T 2>/dev/null)" = idle ] && return 0
    sleep 0.5
  done
  echo "the Slurm node is not idle after 60 s: sinfo says '$(sinfo -h -o %T 2>&1)'" >&2
  cluster_logs
  return 1
}

stop_cluster() {
  local pid
  for pid in "${cluster_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${cluster_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  cluster_pids=()
}
