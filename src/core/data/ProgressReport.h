#pragma once

// How a long run tells how far it is, and hears that the operator asked it to stop. Domain code takes
// a pointer to one (null: nobody watches); windows pass a Progress (core/ui), tests their own.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    // (re)starts the count: 0 of total steps
    virtual void begin(int total) = 0;
    virtual void step(int steps = 1) = 0;
    // the run is over, also by a failure
    virtual void end() = 0;
    // true once the operator asked to stop; a run that cannot stop never asks
    virtual bool stopRequested() const { return false; }
};

// Ends the report when the run leaves its scope, by a return or an exception.
class ProgressScope {
public:
    explicit ProgressScope(ProgressReport *report) : m_report(report) {}
    ~ProgressScope()
    {
        if (m_report)
            m_report->end();
    }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    void begin(int total)
    {
        if (m_report)
            m_report->begin(total);
    }
    void step(int steps = 1)
    {
        if (m_report)
            m_report->step(steps);
    }
    bool stopRequested() const { return m_report && m_report->stopRequested(); }

private:
    ProgressReport *m_report;
};
