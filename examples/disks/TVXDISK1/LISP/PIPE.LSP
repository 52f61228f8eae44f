;;; PIPE.LSP - TALVEX piping routine
(defun pipe-length (p1 p2)
  ;; straight run between two points, in inches
  (sqrt (+ (expt (- (car p2) (car p1)) 2)
           (expt (- (cadr p2) (cadr p1)) 2))))
