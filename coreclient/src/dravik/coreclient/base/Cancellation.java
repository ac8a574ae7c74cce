package dravik.coreclient.base;

import java.util.HashSet;
import java.util.Set;

/** Ends the work of a request from another thread: loops call {@link #check}, child processes are watched. */
public final class Cancellation {
  private final Set<Process> watched = new HashSet<>();
  private volatile boolean cancelled;

  public synchronized void cancel() {
    cancelled = true;
    watched.forEach(Process::destroyForcibly);
  }

  public void check() {
    if (cancelled) {
      throw new RequestException("The job has finished.");
    }
  }

  /** Until {@link #release}, a cancellation kills the process, which ends any wait for it. */
  public synchronized void watch(Process process) {
    watched.add(process);
    if (cancelled) {
      process.destroyForcibly();
    }
  }

  public synchronized void release(Process process) {
    watched.remove(process);
  }
}
